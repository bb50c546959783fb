#pragma once

#include <string>

namespace vesk {

class CVeskApp;

// What scripts/run asks of the program through the environment; no feature
// of the program. VESK_RUN_CALCULATE=1 shows the active document's window
// maximised with its plan view alone, zoomed to the whole network (View >
// Layout > minimized list and tree, Insert > Zoom total), and runs Insert >
// Calculate once the program has started; VESK_RUN_SCREENSHOT=<file.png>
// then saves the main window's picture when the results are drawn, prints
// the file's path and the semi-axes of the error ellipses the application
// computed, and ends the program (exit code 1 when the calculation failed or
// took longer than a minute).
struct RunAidRequest {
  bool calculate = false;
  std::string screenshot;
};
RunAidRequest RunAidFromEnvironment();

// Schedules what the request asks once the event loop runs; nothing for an
// empty request.
void StartRunAid(CVeskApp& app, const RunAidRequest& request);

}  // namespace vesk
