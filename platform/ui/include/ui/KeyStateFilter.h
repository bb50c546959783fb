#pragma once

// The key watch of an event pump: which key messages end it, and with which
// modifiers.

namespace ui {

// Key codes of the two modifiers the filter follows.
inline constexpr int KEY_SHIFT = 16;
inline constexpr int KEY_CONTROL = 17;

// A key going down or up. `key` is an upper-case letter or a digit as its
// character, KEY_SHIFT, KEY_CONTROL, or any other code for other keys;
// `shift` and `control` are the modifiers the display reported with the
// message (false where it reports none).
struct KeyMessage {
  bool down = true;
  int key = 0;
  bool shift = false;
  bool control = false;
};

// What a key message means to a watch for the letter or digit `key`: a press
// of that key, in either case, gives 1 + 2 when Shift is down + 4 when Control
// is down; anything else gives 0 (so does every message when `key` is 0).
// Presses and releases of Shift and Control are followed in two process-wide
// flags, both up at start, so that a modifier counts even when the message
// does not report it. Called on the user-interface thread.
int keyStateFilter(char key, const KeyMessage& message);

}  // namespace ui
