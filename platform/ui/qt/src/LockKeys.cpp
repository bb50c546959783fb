#include "LockKeys.h"

#include <QGuiApplication>

// Xlib's macros clash with Qt's names: after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace ui {
namespace {

Display* ApplicationDisplay() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->display() : nullptr;
}

// Whether the modifier that `mask` gives for the display is locked; a mask of
// 0 (the keymap has no such modifier) never is.
template <class Mask>
bool ModifierLocked(Mask mask) {
  Display* display = ApplicationDisplay();
  if (!display) return false;
  const unsigned modifier = mask(display);
  XkbStateRec state{};
  if (modifier == 0 || XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & modifier) != 0;
}

}  // namespace

bool capsLockOn() {
  return ModifierLocked([](Display*) -> unsigned { return LockMask; });
}

bool numLockOn() {
  // Num Lock has no fixed modifier: the keymap says which one it locks.
  return ModifierLocked([](Display* display) { return XkbKeysymToModifiers(display, XK_Num_Lock); });
}

}  // namespace ui
