#pragma once

#include <functional>

#include <QAbstractNativeEventFilter>

namespace ui {

// Tells when Caps Lock or Num Lock may have been toggled, so that their state
// is asked of the window system only then. On an X server every change of
// the keyboard's state is told (Xkb state notifications), whichever program
// has the focus; elsewhere nothing is. The handler runs on the
// user-interface thread, from the application's event handling; the watch
// needs a QGuiApplication and lives no longer than it.
class LockKeyWatch : public QAbstractNativeEventFilter {
public:
  explicit LockKeyWatch(std::function<void()> changed);
  ~LockKeyWatch() override;
  LockKeyWatch(const LockKeyWatch&) = delete;
  LockKeyWatch& operator=(const LockKeyWatch&) = delete;

  bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
  std::function<void()> changed_;
  // The X server's first event code of Xkb; -1 where there is none.
  int xkbEventBase_ = -1;
};

}  // namespace ui
