#pragma once

namespace ui {

// Whether Caps Lock is toggled on, as the X server of the application tells
// (Xkb); false when the application runs on no X server.
bool capsLockOn();

}  // namespace ui
