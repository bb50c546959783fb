#pragma once

class project;

namespace ostrel {

// The process's one details window, as the Projects hand it their engine
// projects. A project that is about to go is taken out of the window first,
// so the window never keeps a deleted one.
void showInDetails(project* run);
void withdrawFromDetails(project* run);

}  // namespace ostrel
