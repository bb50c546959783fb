#include <chrono>
#include <thread>

#include <QApplication>
#include <QLabel>
#include <QMdiArea>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentFileCommands.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

class CloseWhileCalculatingTest : public AppTest {
protected:
  // The program with the adjustment server, on one new document.
  void StartWithTheServer() {
    *CVeskDoc::GetThreadedCalculation() = 1;
    app = std::make_unique<CVeskApp>(StartupOptions{
        .initializeComLayer = {}, .installUiService = false, .installCalculation = true});
    ASSERT_TRUE(app->InitInstance({"-n"}));
  }
  void TearDown() override {
    StopAllCalculationThreads();
    if (app) Quit(app);
    AppTest::TearDown();
  }

  CMainFrame& Frame() { return *app->GetMainFrame(); }
  bool Run(unsigned id) { return Frame().Router().Execute(id); }
  std::string StatusLine() { return Frame().Pane(0)->text().toStdString(); }
  // The example's input file, through the data connection, into the active document.
  void ImportTheExample() {
    CVeskDoc& document = Frame().ActiveFrame()->Document();
    ASSERT_TRUE(ImportTargetFile(document, "", VESK_EXAMPLE_INPUT));
    ASSERT_EQ(document.GetNetwork().GetAllObjects().size(), 11u);
  }
  // Insert > Calculate on the active document, waiting for its results.
  void CalculateTheActiveDocument() {
    CVeskDoc& document = Frame().ActiveFrame()->Document();
    CalculationWatch watch(document);
    ASSERT_TRUE(Run(command::calculate));
    ASSERT_TRUE(ProcessEventsUntil([&] { return watch.calculated > 0 && !document.IsCalculating(); }));
  }
  // File > Close on the active document, not saving it; then every worker's
  // last word handled.
  void CloseTheActiveDocument() {
    const std::size_t before = app->GetDocTemplate().Documents().size();
    ui.expectMessageBox(IDNO);
    QAction* close = MenuCommand(Frame(), "&File", command::fileClose);
    ASSERT_NE(close, nullptr);
    close->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] {
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      return app->GetDocTemplate().Documents().size() < before && !AnyCalculationThreads();
    }));
    QApplication::processEvents();
  }

  std::unique_ptr<CVeskApp> app;
};

TEST_F(CloseWhileCalculatingTest, ADocumentClosedWhileTheServerCalculatesGoesWithItsWorker) {
  StartWithTheServer();
  ImportTheExample();
  CVeskDoc& document = Frame().ActiveFrame()->Document();
  // A first run shows the server is there and calculates.
  CalculateTheActiveDocument();
  // Calculation off and on again starts a second run; the document closes
  // before its results are collected. (The worker may have finished by then:
  // its state is set on its own thread, so only the collection is certain.)
  {
    const CalculationWatch watch(document);
    ASSERT_TRUE(Run(command::calculate));
    ASSERT_TRUE(Run(command::calculate));
    ASSERT_EQ(watch.calculated, 0);
  }
  CloseTheActiveDocument();
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
}

TEST_F(CloseWhileCalculatingTest, TheLastDocumentClosedTakesItsCalculationsReportAlong) {
  StartWithTheServer();
  ImportTheExample();
  CalculateTheActiveDocument();
  QApplication::processEvents();
  EXPECT_NE(StatusLine(), "") << "the run told nothing of its end";
  CloseTheActiveDocument();
  ASSERT_TRUE(app->GetDocTemplate().Documents().empty());
  EXPECT_EQ(StatusLine(), "");
}

TEST_F(CloseWhileCalculatingTest, ARunsStatusShowsOnlyWhileItsDocumentIsActive) {
  StartWithTheServer();
  ImportTheExample();
  CChildFrame* first = Frame().ActiveFrame();
  CVeskDoc& calculated = first->Document();
  ASSERT_TRUE(Run(command::fileNew));
  CChildFrame* second = Frame().ActiveFrame();
  ASSERT_NE(second, first);

  // The first document calculates while the second is active: its end is
  // not the second's to show, and shows again with its own document.
  Frame().MdiArea().setActiveSubWindow(first);
  {
    CalculationWatch watch(calculated);
    ASSERT_TRUE(Run(command::calculate));
    Frame().MdiArea().setActiveSubWindow(second);
    ASSERT_TRUE(ProcessEventsUntil([&] { return watch.calculated > 0 && !calculated.IsCalculating(); }));
  }
  QApplication::processEvents();
  EXPECT_EQ(StatusLine(), "");
  Frame().MdiArea().setActiveSubWindow(first);
  EXPECT_EQ(StatusLine(), "Calculation finished: 9 error ellipses.");

  // Its next run ends, and its document is closed before the end is shown:
  // the document left shows nothing of it.
  const std::uint64_t reports = CurrentCalculationDetails().reportCount;
  ASSERT_TRUE(Run(command::calculate));
  ASSERT_TRUE(Run(command::calculate));
  const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (CurrentCalculationDetails().reportCount == reports && std::chrono::steady_clock::now() < patience)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_GT(CurrentCalculationDetails().reportCount, reports);
  CloseTheActiveDocument();
  ASSERT_EQ(Frame().ActiveFrame(), second);
  EXPECT_EQ(StatusLine(), "");
}

}  // namespace
}  // namespace vesk::test
