#pragma once

#include <string>

namespace vesk {

// Puts a text into the main window's message pane from any thread. On the
// user-interface thread it shows at once; another thread hands it over with a
// queued call and never waits. Texts that arrive while one is on its way
// replace it, so a flood of lines costs the user-interface thread one call.
void ShowStatusLine(std::string text);

}  // namespace vesk
