#include "LockKeys.h"

#include <cstdint>

#include <QCoreApplication>
#include <QGuiApplication>

#include "ui/LockKeyWatch.h"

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

// Xkb's events share one event code; their own type is the second byte.
bool IsXkbStateNotify(const void* event, int xkbEventBase) {
  const auto* bytes = static_cast<const std::uint8_t*>(event);
  // The top bit of the code marks an event another client sent.
  return (bytes[0] & 0x7f) == xkbEventBase && bytes[1] == XkbStateNotify;
}

}  // namespace

LockKeyWatch::LockKeyWatch(std::function<void()> changed) : changed_(std::move(changed)) {
  // Qt's own connection already asks the X server for Xkb's state
  // notifications, for every window.
  if (Display* display = ApplicationDisplay()) {
    int opcode = 0;
    int eventBase = 0;
    int errorBase = 0;
    int major = XkbMajorVersion;
    int minor = XkbMinorVersion;
    if (XkbQueryExtension(display, &opcode, &eventBase, &errorBase, &major, &minor))
      xkbEventBase_ = eventBase;
  }
  QCoreApplication::instance()->installNativeEventFilter(this);
}

LockKeyWatch::~LockKeyWatch() {
  if (QCoreApplication* application = QCoreApplication::instance())
    application->removeNativeEventFilter(this);
}

bool LockKeyWatch::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
  if (xkbEventBase_ >= 0 && eventType == "xcb_generic_event_t" && IsXkbStateNotify(message, xkbEventBase_) &&
      changed_)
    changed_();
  return false;
}

bool capsLockOn() {
  return ModifierLocked([](Display*) -> unsigned { return LockMask; });
}

bool numLockOn() {
  // Num Lock has no fixed modifier: the keymap says which one it locks.
  return ModifierLocked([](Display* display) { return XkbKeysymToModifiers(display, XK_Num_Lock); });
}

}  // namespace ui
