// The status bar's message pane shows only what belongs to the active
// document now: the lock's refusal goes with the lock and stays with its
// moment, a text the pane cuts is whole in its tooltip, and a document saved
// calculating says whose ellipses it shows when it opens again.
#include <QLabel>
#include <QMdiArea>
#include <QtTest/QTest>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"
#include "vesk_resources_strings.h"

namespace vesk::test {
namespace {

using namespace command;

class MessagePaneTest : public ExampleWindowTest {
protected:
  std::string Shown() { return app->GetMainFrame()->Pane(0)->text().toStdString(); }
  // Insert > Point and a click on P02 while the document is locked.
  void TryAnEdit() {
    Menu("&Insert", newPoint)->trigger();
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, At(*Doc().GetNetwork().FindByName("", "P02", 0)));
  }
};

TEST_F(MessagePaneTest, ThePaneShowsOnlyWhatBelongsToTheActiveDocumentNow) {
  CMainFrame& frame = *app->GetMainFrame();
  const std::string locked = ModelString(vesk_resources::IDS_DOCUMENT_LOCKED);
  CChildFrame* example = &Frame();

  Menu("&Insert", lock)->trigger();
  TryAnEdit();
  EXPECT_EQ(Shown(), locked);
  Menu("&Insert", lock)->trigger();
  EXPECT_EQ(Shown(), "") << "unlocked";

  Menu("&Insert", lock)->trigger();
  TryAnEdit();
  ASSERT_EQ(Shown(), locked);
  Menu("&File", fileNew)->trigger();
  EXPECT_EQ(Shown(), "") << "a new document was never locked";
  frame.MdiArea().setActiveSubWindow(example);
  EXPECT_EQ(Shown(), "") << "the refusal belonged to its moment";
  Menu("&Insert", lock)->trigger();

  // A long text: the conversion a parameter file of another unit brings.
  const std::string parameters = File("a-parameter-file-in-millimetres-with-a-long-name.syp");
  Doc().GetPlayGround()->lengthUnit = 1;
  ui.expectFileDialog(parameters);
  Menu("&File", storeParameterFile)->trigger();
  Doc().GetPlayGround()->lengthUnit = 0;
  ui.expectFileDialog(parameters);
  Menu("&File", loadParameterFile)->trigger();
  QLabel& pane = *frame.Pane(0);
  ASSERT_GT(pane.fontMetrics().horizontalAdvance(pane.text()), pane.contentsRect().width())
      << "the text fits: nothing to show";
  EXPECT_EQ(pane.toolTip(), pane.text());

  // Saved calculating, opened again.
  Doc().GetPlayGround()->autoCalculate = 1;
  const std::string saved = File("calculating.vsk");
  ASSERT_TRUE(SaveDocumentFile(Doc(), saved));
  Doc().SetModifiedFlag(false);
  Menu("&File", fileClose)->trigger();
  ui.expectFileDialog(saved);
  Menu("&File", fileOpen)->trigger();
  EXPECT_EQ(Shown(), ModelString(vesk_resources::IDS_OPENED_CALCULATING));
}

}  // namespace
}  // namespace vesk::test
