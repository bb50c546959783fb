// Caps Lock and Num Lock as the X server tells them: locked and unlocked
// through Xkb on the test's own connection, read through the UI service on
// Qt's. Skipped where no X server is present.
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
#include <X11/keysym.h>

// The X platform's D-Bus library keeps a buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

Display* display = nullptr;

class LockKeys : public ::testing::Test {
protected:
  void SetUp() override {
    if (!display) GTEST_SKIP() << "no X server";
  }
  void TearDown() override {
    if (!display) return;
    lock(LockMask, false);
    lock(numLockMask(), false);
  }

  // The modifier the keymap gives Num Lock.
  static unsigned numLockMask() { return XkbKeysymToModifiers(display, XK_Num_Lock); }

  static void lock(unsigned modifier, bool on) {
    ASSERT_TRUE(XkbLockModifiers(display, XkbUseCoreKbd, modifier, on ? modifier : 0));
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

TEST_F(LockKeys, CapsLockCountsWhileLockedAndForACancel) {
  lock(LockMask, true);
  EXPECT_TRUE(service.modifierDown(ui::ModifierKey::CapsLock));
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::Shift));
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::NumLock));
  EXPECT_TRUE(cancelledWithShift());

  lock(LockMask, false);
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::CapsLock));
  EXPECT_FALSE(cancelledWithShift());
}

TEST_F(LockKeys, NumLockCountsWhileLockedAndIsNoShift) {
  ASSERT_NE(numLockMask(), 0u) << "the X server's keymap has no Num Lock";
  lock(numLockMask(), true);
  EXPECT_TRUE(service.modifierDown(ui::ModifierKey::NumLock));
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::CapsLock));
  EXPECT_FALSE(cancelledWithShift());

  lock(numLockMask(), false);
  EXPECT_FALSE(service.modifierDown(ui::ModifierKey::NumLock));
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
