#pragma once

#include <string>

namespace vesk {

// Puts a text into the main window's message pane from any thread. On the
// user-interface thread it shows at once; another thread hands it over with a
// queued call and never waits. Texts that arrive while one is on its way
// replace it, so a flood of lines costs the user-interface thread one call.
void ShowStatusLine(std::string text);

// Clears the message pane when the text it shows, or the one on its way to
// it, is the last this thread put there: a run that ends without a word of
// its own leaves none of its progress lines standing, and never wipes what
// another run has written since.
void ClearOwnStatusLine();

}  // namespace vesk
