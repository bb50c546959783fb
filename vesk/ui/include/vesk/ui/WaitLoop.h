#pragma once

namespace vesk {

// Handles the events waiting in the user-interface thread's queue, so that
// paints and commands run inside a long operation. False once the application
// is quitting (a quit event came or SetQuitting was called); the quit stays
// in effect for the main loop. True at once for an empty queue.
bool WaitLoop();
// Whether the application is quitting; the application clears it only when
// a new run begins (tests do between cases).
bool IsQuitting();
void SetQuitting(bool quitting);

}  // namespace vesk
