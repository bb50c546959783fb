/*
 * Checks what passes between a calculation's worker thread and the user-interface thread:
 * questions, progress, aborts and closing the main window. The test body plays the user-interface
 * thread, so it decides by handling events, or by withholding them, whether a worker's question
 * can be shown. What a calculation does is injected through the calculation factory, which stays
 * set across tests until a fixture's TearDown stops the threads and clears it. Results written by
 * a worker are read through atomics or after a join.
 */
#include <QApplication>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "AppTesting.h"
#include "ui/QtUiService.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

// Handles events until the condition holds; false when it did not within 10 s.
bool ProcessEventsUntil(const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    // The 10 ms only limit one round: the call returns earlier when no event is pending. The
    // condition is looked at between rounds, so a handler that blocks also delays the time limit.
    QApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

// A calculation that does what the test gives it on the worker, until its
// abort is asked for.
class WorkerCalculation : public Calculation {
public:
  explicit WorkerCalculation(std::function<bool(const std::atomic<bool>&)> work)
      : work_(std::move(work)) {}
  bool Calculate(Network&, const ParameterBlock&, const std::atomic<bool>& abort) override {
    return work_(abort);
  }

private:
  std::function<bool(const std::atomic<bool>&)> work_;
};

class WorkerTest : public ::testing::Test {
protected:
  void Install(std::function<bool(const std::atomic<bool>&)> work) {
    // Each calculation gets its own copy of the function, but what the function captured by
    // reference is shared and must outlive the worker.
    SetCalculationFactory([work] { return std::make_unique<WorkerCalculation>(work); });
  }
  void TearDown() override {
    // The threads end first, so that no worker of this test runs on into the next one.
    StopAllCalculationThreads();
    SetCalculationFactory({});
  }
};

TEST_F(WorkerTest, AQuestionFromAWorkerIsAnsweredOnTheUserInterfaceThread) {
  ui::QtUiService service;
  const ui::ServiceScope scope(service);
  bool askedOnGuiThread = false;
  QString text;
  QTimer answer;
  // The timer lives on this thread and polls for the box, as the worker's question appears at a
  // moment the test cannot know. Ticks before that find no box and do nothing.
  QObject::connect(&answer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    askedOnGuiThread = box->thread() == QApplication::instance()->thread() &&
                       QThread::currentThread() == QApplication::instance()->thread();
    // The text is taken before the click, which ends the box.
    text = box->text();
    box->button(QMessageBox::Yes)->click();
  });
  answer.start(10);
  // Zero stands for "not answered yet"; IDYES and IDNO are both nonzero.
  std::atomic<int> answered = 0;
  // The default button is the second, No, so a result of IDYES can only come from the click on
  // Yes.
  std::thread worker(
      [&] { answered = service.messageBox("Go on?", "Vesk", MB_YESNO | MB_DEFBUTTON2); });
  // Events must be handled before the join: joining first would block the very thread that has to
  // show the question.
  EXPECT_TRUE(ProcessEventsUntil([&] { return answered != 0; }));
  worker.join();
  EXPECT_EQ(answered, IDYES);
  EXPECT_TRUE(askedOnGuiThread);
  EXPECT_EQ(text, "Go on?");
}

TEST_F(WorkerTest, AWorkersProgressShowsModelessAndItsWaitsEndAtOnce) {
  ui::QtUiService service;
  std::atomic<bool> shown = false;
  std::atomic<bool> done = false;
  // A plain int is enough, because it is read only after the join.
  int pumped = -1;
  std::thread worker([&] {
    pumped = service.pumpEvents('S');
    {
      // The inner block bounds the life of the progress object, so it is gone before done is set.
      const std::unique_ptr<ui::Progress> progress = service.beginProgress("Export", 100);
      progress->setValue(40);
      while (!shown) std::this_thread::sleep_for(1ms);
    }
    done = true;
  });
  const auto progressDialog = [] {
    QProgressDialog* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(widget)) found = progress;
    return found;
  };
  // Waits for the value as well as the dialog, since the dialog may be found before the 40 has
  // reached it.
  EXPECT_TRUE(
      ProcessEventsUntil([&] { return progressDialog() && progressDialog()->value() == 40; }));
  QProgressDialog* dialog = progressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->windowTitle(), "Export");
  EXPECT_FALSE(dialog->isModal());
  // Until here the worker holds its progress object and the dialog pointer stays usable. From here
  // on the dialog may go at any time, so it is looked up afresh.
  shown = true;
  EXPECT_TRUE(ProcessEventsUntil([&] { return done && !progressDialog(); }));
  worker.join();
  EXPECT_EQ(pumped, 0);
}

TEST_F(WorkerTest, StopAllAndAbortAnswerAPendingQuestionWithItsDefault) {
  ui::QtUiService service;
  // Puts this service behind ui::service(), through which the calculation asks.
  const ui::ServiceScope scope(service);
  std::atomic<int> answer = 0;
  // The work ignores its abort flag, so the thread can end only when messageBox returns.
  Install([&answer](const std::atomic<bool>&) {
    answer = ui::service().messageBox("Datum defect. Go on?", "Vesk", MB_YESNO | MB_DEFBUTTON2);
    return true;
  });
  for (const bool stopAll : {true, false}) {
    // Clears the IDNO of the first round, which would otherwise let the second one pass
    // unanswered.
    answer = 0;
    CVeskDoc document;
    document.PrepareCalculation();
    ASSERT_EQ(document.CalculateDocument(false), 1);
    // The user-interface thread handles no event now: nobody answers.
    const auto end = std::chrono::steady_clock::now() + 10s;
    // Sleeps instead of handling events, which could show the question and end the pending state
    // under test.
    while (service.waitingQuestions() == 0 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(1ms);
    ASSERT_EQ(service.waitingQuestions(), 1u);
    if (stopAll) {
      StopAllCalculationThreads();
    } else {
      // Unlike the stop of all threads, the abort is not expected to have ended the thread on
      // return, so its end is polled for.
      document.AbortRunningCalculation();
      const auto until = std::chrono::steady_clock::now() + 10s;
      while (AnyCalculationThreads() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_FALSE(AnyCalculationThreads()) << stopAll;
    // With MB_YESNO the second button is No, hence the default answer is IDNO.
    EXPECT_EQ(answer, IDNO) << stopAll;
    // The question was answered already: it is never shown.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr) << stopAll;
  }
}

class CloseTest : public AppTest {
protected:
  void TearDown() override {
    StopAllCalculationThreads();
    SetCalculationFactory({});
    AppTest::TearDown();
  }
};

TEST_F(CloseTest, CancellingTheQuestionToSaveLeavesARunningCalculationRunning) {
  std::atomic<bool> release = false;
  SetCalculationFactory([&release] {
    // The work ends in two ways: released it returns true, aborted it returns false. Without
    // either it keeps the calculation running for as long as the test needs.
    return std::make_unique<WorkerCalculation>([&release](const std::atomic<bool>& abort) {
      while (!release && !abort) std::this_thread::sleep_for(1ms);
      return !abort;
    });
  });
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  ASSERT_EQ(document.CalculateDocument(false), 1);
  // A modified document makes the closing window ask whether to save.
  document.SetModifiedFlag(true);

  ui.expectMessageBox(IDCANCEL);
  EXPECT_FALSE(app->GetMainFrame()->close());
  // Fails if closing stops the calculation before the question is answered.
  EXPECT_TRUE(document.IsCalculating());
  EXPECT_TRUE(app->GetMainFrame()->isVisible());

  release = true;
  // The calculation ends by itself here, so the second close meets a document that is modified but
  // no longer calculating.
  EXPECT_TRUE(ProcessEventsUntil([] { return !AnyCalculationThreads(); }));
  ui.expectMessageBox(IDNO);
  EXPECT_TRUE(app->GetMainFrame()->close());
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
  app.reset();
}

}  // namespace
}  // namespace vesk::test
