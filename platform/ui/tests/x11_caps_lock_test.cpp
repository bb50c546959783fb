// Caps Lock as the X server tells it: locked and unlocked through Xkb on the
// test's own connection, read through the UI service on Qt's. Skipped where no
// X server is present.
#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "ui/QtUiService.h"

// Xlib's macros clash with Qt's names: after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>

// The X platform's D-Bus library keeps a buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

Display* display = nullptr;

class CapsLock : public ::testing::Test {
protected:
  void SetUp() override {
    if (!display) GTEST_SKIP() << "no X server";
  }
  void TearDown() override {
    if (display) lock(false);
  }

  static void lock(bool on) {
    ASSERT_TRUE(XkbLockModifiers(display, XkbUseCoreKbd, LockMask, on ? LockMask : 0));
    XSync(display, False);
  }

  // Cancels a new progress window by its button, as a user would.
  bool cancelledWithShift() {
    const auto progress = service.beginProgress("Importing", 100);
    QProgressDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<QProgressDialog*>(widget)) dialog = found;
    EXPECT_NE(nullptr, dialog);
    if (!dialog) return false;
    auto* cancel = dialog->findChild<QPushButton*>();
    EXPECT_NE(nullptr, cancel);
    if (cancel) cancel->click();
    EXPECT_TRUE(progress->cancelled());
    return progress->cancelledWithShift();
  }

  ui::QtUiService service;
};

TEST_F(CapsLock, CountsWhileLockedAndForACancel) {
  lock(true);
  EXPECT_TRUE(service.modifierDown(ui::ModifierKey::CapsLock));
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::Shift));
  EXPECT_TRUE(cancelledWithShift());

  lock(false);
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::CapsLock));
  EXPECT_FALSE(cancelledWithShift());
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  display = XOpenDisplay(nullptr);
  if (!display) return RUN_ALL_TESTS();
  // The X server's own platform, whatever the environment asks for.
  setenv("QT_QPA_PLATFORM", "xcb", 1);
  const std::unique_ptr<QApplication> application = std::make_unique<QApplication>(argc, argv);
  const int result = RUN_ALL_TESTS();
  XCloseDisplay(display);
  return result;
}
