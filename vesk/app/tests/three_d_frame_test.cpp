/*
 * Follows the 3-D view through the main window: which document it is attached to, where its frame
 * is placed, and what happens to both as windows open and close or an element is located. The view
 * is reached through Get3DView, and Position3DFrame moves it to the document of the active frame.
 * No event loop runs in the tests, so they handle events and deferred deletions by hand before
 * looking at the outcome.
 */
#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QStyle>

#include "AppTesting.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/PropSheetFrame.h"
#include "vesk/views/CVesk3DView.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/ThreeDPropSheet.h"

namespace vesk::test {
namespace {

using namespace command;

TEST_F(AppTest, AThreeDFramePlacedOnTheActiveDocumentBesideItsPlanView) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& main = *app->GetMainFrame();
  main.resize(1400, 1000);
  DocumentTemplate& documents = app->GetDocTemplate();
  // With no 3-D frame there is nothing to place, and the result is 0; a placement returns 1.
  EXPECT_EQ(main.Position3DFrame(nullptr, nullptr), 0);

  CVeskDoc& first = main.ActiveFrame()->Document();
  // The QPointer turns null when the frame is destroyed, which the end of the test relies on.
  QPointer<CChildFrame> threeD = documents.NewWindow(first, view3D);
  ASSERT_TRUE(threeD);
  EXPECT_TRUE(threeD->IsViewClass("CVesk3DView"));
  ASSERT_EQ(threeD->Views().size(), 2U);
  auto* view = dynamic_cast<CVesk3DView*>(Get3DView());
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(threeD->ActiveView(), view);
  EXPECT_EQ(view->GetAttachedDocument(), &first);
  // Nothing to arrange in the 3-D layout while its view is active.
  main.Router().UpdateCommands();
  EXPECT_FALSE(main.Router().Query(layoutMinimizedList).IsEnabled());
  // "&Properties..." opens the 3-D sheet there.
  ASSERT_TRUE(main.Router().Execute(properties));
  EXPECT_NE(dynamic_cast<ThreeDPropSheet*>(GetOpenSheet()), nullptr);

  CVeskDoc* second = documents.OpenDocumentFile("");
  ASSERT_NE(second, nullptr);
  // Opening the second document made its plan frame the active one, so that is the frame the 3-D
  // window will be placed beside.
  CChildFrame& plan = *main.ActiveFrame();
  ASSERT_EQ(&plan.Document(), second);
  // The frame must be in its normal state to keep the geometry set next, and events are handled so
  // that the pane sizes are settled when read.
  plan.showNormal();
  plan.setGeometry(10, 20, 800, 500);
  QApplication::processEvents();
  const int treeWidth = plan.GetPaneSizes().left;
  ASSERT_GT(treeWidth, 0);

  EXPECT_EQ(main.Position3DFrame(nullptr, nullptr), 1);
  EXPECT_EQ(view->GetAttachedDocument(), second);
  EXPECT_EQ(main.ActiveFrame(), threeD.data());
  const int frameWidth = plan.style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, &plan);
  // The 3-D frame starts right of the tree pane and ends with the plan frame. With a tree 200 wide
  // and a frame width of 4, its left is 10 + 200 + 6 = 216, and its right is 10 + 800 - 1 = 809.
  EXPECT_EQ(threeD->geometry().left(), 10 + treeWidth + 3 * frameWidth / 2);
  EXPECT_EQ(threeD->geometry().right(), plan.geometry().right());

  // The second document's window goes: the view leaves its document.
  plan.close();
  // The closed window is deleted by a deferred event, which processEvents alone would not deliver
  // outside an event loop.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(view->GetAttachedDocument(), nullptr);
  EXPECT_EQ(documents.Documents().size(), 1U);

  // Closing the 3-D window takes the view and its sheet.
  threeD->close();
  QApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(threeD.isNull());
  EXPECT_EQ(Get3DView(), nullptr);
  EXPECT_EQ(GetOpenSheet(), nullptr);
  Quit(app);
}

// Locates the same element twice: first with no 3-D view, then with the view attached to another
// document, so that the view has to come back for it.
TEST_F(AppTest, ADrawingElementLocatedInAPlanWindowFlashesInThe3DFrame) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& main = *app->GetMainFrame();
  DocumentTemplate& documents = app->GetDocTemplate();
  CVeskDoc& first = main.ActiveFrame()->Document();
  auto& plan = *dynamic_cast<CVeskView*>(main.ActiveFrame()->ActiveView());
  std::vector<VeskItem*> lines;
  {
    const CurrentDocumentScope current(&first);
    for (const double y : {0.0, 5.0}) {
      auto line = std::make_unique<DxfElement>(dxfLine);
      // The position is set before each StoreVertex, which takes no coordinates itself. The two
      // lines run from x 0 to 10, one at y 0 and one at y 5.
      line->position.SetXYZ(0, y, 0);
      line->StoreVertex(0);
      line->position.SetXYZ(10, y, 0);
      line->StoreVertex(1);
      // The drawing takes over the element; the returned pointer is kept only to refer to it.
      lines.push_back(first.GetDrawing().AddElement(std::move(line)));
    }
  }
  ASSERT_EQ(first.GetDrawing().GetElements().size(), 2U);
  // The first of two elements is chosen so that a move to the end of the drawing order can be
  // seen.
  VeskItem& located = *lines[0];
  // Without a 3-D view the plan view brings it into sight.
  plan.LocateItem(located);
  EXPECT_EQ(located.locateMark, 0);
  EXPECT_EQ(first.GetDrawing().GetElements().front(), &located);

  QPointer<CChildFrame> threeD = documents.NewWindow(first, view3D);
  auto* view = dynamic_cast<CVesk3DView*>(Get3DView());
  ASSERT_NE(view, nullptr);
  CVeskDoc* second = documents.OpenDocumentFile("");
  ASSERT_NE(second, nullptr);
  // Takes the view away to the second document, so that the return to the first is a real change.
  ASSERT_EQ(main.Position3DFrame(nullptr, nullptr), 1);
  ASSERT_EQ(view->GetAttachedDocument(), second);
  // The list is in order of creation, so its front is the first document's plan window.
  main.MdiArea().setActiveSubWindow(main.MdiArea().subWindowList().front());

  // The 3-D view returns to the element's document, which draws it last
  // and red, and its frame comes forward.
  plan.LocateItem(located);
  EXPECT_EQ(view->GetAttachedDocument(), &first);
  EXPECT_EQ(first.GetDrawing().GetElements().back(), &located);
  EXPECT_EQ(located.locateMark, 1);
  EXPECT_EQ(main.ActiveFrame(), threeD.data());
  // Leaves no changes that quitting would ask to save.
  first.SetModifiedFlag(false);
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
