// A program the user leaves alone does nothing: no idle command update runs
// and its main thread takes next to no CPU time, with no document, with one
// at rest, and after the last one closed; with a maximised document no idle
// update runs and the title stays as it is after menus, a dialog, an import
// and a closed document.

#include <QApplication>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QtTest/QTest>
#include <ctime>
#include <functional>
#include <memory>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Rest {
  int idleUpdates = 0;
  double cpuSeconds = 0.0;
};

// What the program does while the user does nothing for `seconds`, after
// what its last action left queued has run.
Rest RestFor(CMainFrame& frame, double seconds) {
  QTest::qWait(300);
  auto updates = std::make_shared<int>(0);
  frame.Router().AddIdleHandler([updates] { ++*updates; });
  const double cpuBefore = ThreadCpuSeconds();
  QTest::qWait(static_cast<int>(seconds * 1000));
  return {*updates, ThreadCpuSeconds() - cpuBefore};
}

struct IdleCase {
  const char* name;
  std::vector<std::string> arguments;
  std::function<void(CVeskApp&)> before;
};

TEST_F(AppTest, AnIdleProgramRunsNoIdleUpdatesAndTakesNoCpuTime) {
  const IdleCase cases[] = {
      {"no document", {}, {}},
      {"a new document at rest", {"-n"}, {}},
      {"the last document closed", {"-n"},
       [](CVeskApp& app) { app.GetDocTemplate().CloseAllDocuments(); }},
  };
  constexpr double seconds = 1.5;
  for (const IdleCase& idle : cases) {
    SCOPED_TRACE(idle.name);
    std::unique_ptr<CVeskApp> app = Start(idle.arguments);
    if (idle.before) idle.before(*app);
    const Rest rest = RestFor(*app->GetMainFrame(), seconds);
    // A loop runs thousands; one or two stray events are no loop.
    EXPECT_LE(rest.idleUpdates, 2);
    // Generous: a loop keeps the thread busy for most of the time.
    EXPECT_LT(rest.cpuSeconds, 0.2 * seconds);
    Quit(app);
  }
}

// What the main window does while the user does nothing for a second.
class QuietSecond {
public:
  explicit QuietSecond(CMainFrame& frame) : frame_(frame) {
    frame.Router().AddIdleHandler([this] { ++passes_; });
    QObject::connect(&frame, &QWidget::windowTitleChanged, &frame, [this] { ++titles_; });
  }
  struct Counts {
    int passes;
    int titleChanges;
  };
  Counts Measure() {
    // What the last step left queued runs first.
    QTest::qWait(300);
    const Counts before{passes_, titles_};
    QTest::qWait(1000);
    return {passes_ - before.passes, titles_ - before.titleChanges};
  }

private:
  CMainFrame& frame_;
  int passes_ = 0;
  int titles_ = 0;
};

class MaximisedIdleTest : public ExampleWindowTest {};

TEST_F(MaximisedIdleTest, AMaximisedDocumentStaysQuietAfterMenusADialogAnImportAndAClose) {
  CMainFrame& frame = *app->GetMainFrame();
  frame.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
  QuietSecond quiet(frame);
  const struct {
    const char* step;
    std::function<void()> act;
  } steps[] = {
      {"the document window maximised", [this] { Frame().showMaximized(); }},
      {"the File menu opened and closed at the keyboard",
       [&frame] {
         QTest::keyClick(&frame, Qt::Key_F, Qt::AltModifier);
         ASSERT_TRUE(ProcessEventsUntil([] { return QApplication::activePopupWidget() != nullptr; }));
         QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
         QTest::keyClick(frame.menuBar(), Qt::Key_Escape);
       }},
      {"Help > About shown and closed",
       [this] { EXPECT_TRUE(LookAtModalWindow([this] { Menu("&Help", command::appAbout)->trigger(); },
                                              [](QWidget&) {})); }},
      {"an import into a new document ended with Done",
       [this] {
         Menu("&File", command::fileNew)->trigger();
         ui.expectFileDialog(VESK_EXAMPLE_INPUT);
         ImportAllWhenTheDialogShows();
         Menu("&File", command::importVornFile)->trigger();
         Doc().SetModifiedFlag(false);
       }},
      {"that document closed", [this] { Menu("&File", command::fileClose)->trigger(); }},
      {"the last document closed",
       [this] {
         Doc().SetModifiedFlag(false);
         Menu("&File", command::fileClose)->trigger();
       }},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.step);
    step.act();
    const QuietSecond::Counts counts = quiet.Measure();
    // A loop runs thousands of passes; a stray event or two is no loop.
    EXPECT_LE(counts.passes, 2);
    EXPECT_LE(counts.titleChanges, 1);
    // The title names the document the way the MDI area keeps it for a
    // maximised document window.
    if (CChildFrame* active = frame.ActiveFrame()) {
      ASSERT_TRUE(active->isMaximized());
      EXPECT_EQ(frame.windowTitle().toStdString(), "VESK - [" + active->windowTitle().toStdString() + "]");
    } else {
      EXPECT_EQ(frame.windowTitle().toStdString(), "VESK");
    }
  }
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
