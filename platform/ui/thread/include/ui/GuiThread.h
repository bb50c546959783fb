#pragma once

#include <functional>

namespace ui {

// Whether the caller runs on the user-interface thread; true when no
// application exists (there is then no other thread to hand work to).
bool onGuiThread();

// Runs the task later on the user-interface thread, after every task posted
// before it; callable from any thread. The task is handed over under a
// standard mutex, not inside Qt's event, so that ThreadSanitizer sees that
// what it reads was written before. Without an application it runs at once.
void postToGuiThread(std::function<void()> task);

}  // namespace ui
