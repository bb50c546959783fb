#include <QApplication>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentFileCommands.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

using CloseWhileCalculatingTest = AppTest;

TEST_F(CloseWhileCalculatingTest, ADocumentClosedWhileTheServerCalculatesGoesWithItsWorker) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  auto app = std::make_unique<CVeskApp>(StartupOptions{
      .initializeComLayer = {}, .installUiService = false, .installCalculation = true});
  ASSERT_TRUE(app->InitInstance({"-n"}));
  CMainFrame& frame = *app->GetMainFrame();
  CVeskDoc& document = frame.ActiveFrame()->Document();
  // The example's input file through the data connection.
  ASSERT_TRUE(ImportTargetFile(document, "", VESK_EXAMPLE_INPUT));
  ASSERT_EQ(document.GetNetwork().GetAllObjects().size(), 11u);

  // A first run shows the server is there and calculates.
  {
    CalculationWatch watch(document);
    ASSERT_TRUE(frame.Router().Execute(command::calculate));
    ASSERT_TRUE(ProcessEventsUntil([&] { return watch.calculated > 0 && !document.IsCalculating(); }));
  }
  // Calculation off and on again starts a second run; the document closes
  // while it runs.
  ASSERT_TRUE(frame.Router().Execute(command::calculate));
  ASSERT_TRUE(frame.Router().Execute(command::calculate));
  ASSERT_TRUE(document.IsCalculating());
  ui.expectMessageBox(IDNO);
  ASSERT_TRUE(frame.Router().Execute(command::fileClose));
  EXPECT_TRUE(ProcessEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return app->GetDocTemplate().Documents().empty();
  }));
  StopAllCalculationThreads();
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
