#pragma once

class project;

// Moves every selected target and station into the frame of an instrument at
// `origin` with rotation angles `angles` (radians), then resects every selected
// station that sights more than two known targets.
void change_frame(project& run, const double origin[3], const double angles[3]);
