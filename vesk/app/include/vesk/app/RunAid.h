#pragma once

#include <string>

namespace vesk {

class CVeskApp;

// What scripts/run asks of the program through the environment; no feature
// of the program. VESK_RUN_CALCULATE=1 shows the active document's window
// maximised with its plan view alone, zoomed to the whole network (View >
// Layout > minimized list and tree, Insert > Zoom total), and switches
// Insert > Calculate on once the program has started (a document that has it
// on already calculates at once). With it, VESK_RUN_SCREENSHOT=<file.png>
// ends the program when the calculation ends: a success once its results are
// drawn, saving the main window's picture and printing the file's path and
// the semi-axes of the error ellipses the application computed (in a
// document of heights alone, the heights' standard deviations as sz), and
// on the error output each of the run's notes (a datum completed as a free
// network, standard deviations the engine replaced, what was left out) as
// the status line's tooltip words it; a failure printing its reason in the
// same words, with exit code 1; so does a calculation that has not ended
// after a minute.
struct RunAidRequest {
  bool calculate = false;
  std::string screenshot;
};
RunAidRequest RunAidFromEnvironment();

// Schedules what the request asks once the event loop runs; nothing without
// VESK_RUN_CALCULATE.
void StartRunAid(CVeskApp& app, const RunAidRequest& request);

}  // namespace vesk
