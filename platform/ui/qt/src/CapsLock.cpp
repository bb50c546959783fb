#include "CapsLock.h"

#include <QGuiApplication>

// Xlib's macros clash with Qt's names: after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

namespace ui {

bool capsLockOn() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return false;
  XkbStateRec state{};
  if (XkbGetState(display, XkbUseCoreKbd, &state) != Success) return false;
  return (state.locked_mods & LockMask) != 0;
}

}  // namespace ui
