// The main window's CAP and NUM panes under a real X server, whose keyboard
// locks are toggled through Xkb on a connection of the test's own, as another
// client (or the keyboard) would: the X server tells the program, which
// updates them. Skipped where the program runs on no X server.

#include <QGuiApplication>
#include <QLabel>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "ui/QtUiService.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"
#include "vesk/ui/CommandIds.h"

// Xlib's macros clash with Qt's names: after every Qt header.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace vesk::test {
namespace {

using namespace command;

class LockKeyPanesTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    if (QGuiApplication::platformName() != QStringLiteral("xcb")) GTEST_SKIP() << "no X server";
    display_ = XOpenDisplay(nullptr);
    ASSERT_NE(display_, nullptr);
  }
  void TearDown() override {
    if (display_) {
      Lock(LockMask, false);
      Lock(NumLockMask(), false);
      XCloseDisplay(display_);
    }
    AppTest::TearDown();
  }

  unsigned NumLockMask() const { return XkbKeysymToModifiers(display_, XK_Num_Lock); }
  void Lock(unsigned modifier, bool on) {
    ASSERT_TRUE(XkbLockModifiers(display_, XkbUseCoreKbd, modifier, on ? modifier : 0));
    XSync(display_, False);
  }

  using Panes = std::pair<std::string, std::string>;
  // The panes once the program has handled what the X server told it of
  // the change (it asks the keyboard only then), or after a while.
  static Panes CapAndNumBecome(CMainFrame& frame, const Panes& expected) {
    const auto shown = [&frame] {
      return Panes(frame.Pane(paneCaps)->text().toStdString(), frame.Pane(paneNum)->text().toStdString());
    };
    ProcessEventsUntil([&] { return shown() == expected; }, std::chrono::seconds(5));
    return shown();
  }

private:
  Display* display_ = nullptr;
};

TEST_F(LockKeyPanesTest, TheCapAndNumPanesShowWhichLocksAreOn) {
  ASSERT_NE(NumLockMask(), 0u) << "the X server's keymap has no Num Lock";
  // The program's own keyboard: the state the X server tells.
  ui::QtUiService keyboard;
  const ui::ServiceScope reading(keyboard);
  std::unique_ptr<CVeskApp> app = Start({});
  CMainFrame& frame = *app->GetMainFrame();

  EXPECT_EQ(CapAndNumBecome(frame, Panes("", "")), Panes("", ""));
  Lock(NumLockMask(), true);
  EXPECT_EQ(CapAndNumBecome(frame, Panes("", "NUM")), Panes("", "NUM"));
  Lock(LockMask, true);
  EXPECT_EQ(CapAndNumBecome(frame, Panes("CAP", "NUM")), Panes("CAP", "NUM"));
  Lock(NumLockMask(), false);
  EXPECT_EQ(CapAndNumBecome(frame, Panes("CAP", "")), Panes("CAP", ""));
  Lock(LockMask, false);
  EXPECT_EQ(CapAndNumBecome(frame, Panes("", "")), Panes("", ""));
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
