// A program the user leaves alone does nothing: no idle command update runs
// and its main thread takes next to no CPU time, with no document, with one
// at rest, and after the last one closed.

#include <QApplication>
#include <QMdiArea>
#include <QtTest/QTest>
#include <ctime>
#include <functional>
#include <memory>

#include "AppTesting.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"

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

}  // namespace
}  // namespace vesk::test
