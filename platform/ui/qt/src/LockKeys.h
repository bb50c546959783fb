#pragma once

namespace ui {

// Whether Caps Lock, respectively Num Lock, is toggled on, as the X server of
// the application tells (Xkb); false when the application runs on no X server
// or its keymap has no such key.
bool capsLockOn();
bool numLockOn();

}  // namespace ui
