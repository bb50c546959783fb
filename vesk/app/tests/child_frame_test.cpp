/*
 * Checks the child frame's split into tree, list and plan view, the way commands given to the main
 * frame's router act on those panes, and the placing of new windows. The first test calls the size
 * functions directly. The others start the program, take the active child frame from the main
 * frame, send it commands and read back pane sizes, status texts or window geometry. Each of these
 * ends with Quit on the program it started.
 */
#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSplitter>
#include <QtTest/QTest>

#include "AppMenus.h"
#include "AppTesting.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

using namespace command;

// The frame's pane of the view type.
QWidget* PaneOf(CChildFrame& frame, int code) {
  // The views are held as AppView, so the cast crosses over to the widget side of the same object.
  // The first match wins, and a frame without such a view gives null.
  for (AppView* view : frame.Views())
    if (view->ViewTypeCode() == code) return dynamic_cast<QWidget*>(view);
  return nullptr;
}

// Both functions have a lower bound. A width of 1000 gives a tree of 150, but 400 gives 100, not
// the 60 of the same proportion. A third of 600 is 200 and of 900 is 300, while a height of 45
// gives 20, not 15.
TEST(ChildFrameSizes, TreeAndListTakeTheirShareOfTheFirstSize) {
  const struct {
    int cx, cy, tree, list;
  } cases[] = {{1000, 600, 150, 200}, {400, 45, 100, 20}, {400, 900, 100, 300}};
  for (const auto& c : cases) {
    EXPECT_EQ(CChildFrame::TreeWidth(c.cx), c.tree) << c.cx;
    EXPECT_EQ(CChildFrame::ListHeight(c.cy), c.list) << c.cy;
  }
}

TEST_F(AppTest, TheChildFrameSplitsTreeListAndPlanViewAndCyclesItsLayouts) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& main = *app->GetMainFrame();
  main.resize(1400, 1000);
  CChildFrame& frame = *main.ActiveFrame();
  // A maximised window takes its size from the work area, so it is restored before it is resized.
  // The 1000 x 600 is the first row of the size test, hence the 150 and 200 below.
  frame.showNormal();
  frame.resize(1000, 600);
  ASSERT_NE(PaneOf(frame, viewTree), nullptr);
  ASSERT_NE(PaneOf(frame, viewList), nullptr);
  ASSERT_EQ(frame.ActiveView(), dynamic_cast<AppView*>(PaneOf(frame, view2D)));

  // Sets a known starting layout, because the expected results of the cycle depend on where it
  // begins.
  ASSERT_TRUE(main.Router().Execute(layoutListAndTree));
  // The Rect carries sizes, not corners: left is the tree's width and top the list's height. A
  // minimised tree has left equal to right, a minimised list top equal to bottom.
  const Rect first = frame.GetPaneSizes();
  EXPECT_EQ(first.left, 150);
  EXPECT_EQ(first.top, 200);

  // Each press of the cycle moves to the next layout; five return to the first.
  std::vector<Rect> seen;
  for (int press = 0; press < 5; ++press) {
    ASSERT_TRUE(main.Router().Execute(layoutCycle));
    seen.push_back(frame.GetPaneSizes());
    // Only "minimized &list" shows its mark in that layout.
    if (press == 1) {
      // This has to be asked inside the loop, since the next press already leaves the layout.
      // Press 1 is the second one: tree at 150, list minimised.
      EXPECT_EQ(main.Router().Query(layoutMinimizedList).Check(), std::optional<bool>(true));
    }
  }
  EXPECT_EQ(seen[0].left, seen[0].right) << "minimised tree";
  EXPECT_EQ(seen[0].top, seen[0].bottom) << "minimised list";
  EXPECT_EQ(seen[1].left, 150);
  EXPECT_EQ(seen[1].top, seen[1].bottom);
  EXPECT_EQ(seen[2].left, seen[2].right);
  EXPECT_EQ(seen[2].top, 200);
  EXPECT_GT(seen[3].top, 200) << "the network pushed to its minimum";
  EXPECT_EQ(seen[4], first);
  Quit(app);
}

TEST_F(AppTest, APlanViewCommandReachesThePlanViewFromTheTreePane) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& main = *app->GetMainFrame();
  CChildFrame& frame = *main.ActiveFrame();
  auto* plan = dynamic_cast<AppView*>(PaneOf(frame, view2D));
  ASSERT_NE(plan, nullptr);
  // The status pane is brought up to date by UpdateCommands, so it is called before each look at
  // the text.
  main.Router().UpdateCommands();
  EXPECT_EQ(main.Pane(paneView)->text(), "plan view  X > Y ^ ");

  QWidget* tree = PaneOf(frame, viewTree);
  QTest::mouseClick(tree, Qt::LeftButton);
  tree->setFocus();
  ASSERT_EQ(frame.ActiveView()->ViewTypeCode(), viewTree);
  // The tree is the active view here, yet the plane command is enabled and changes the plan view
  // beside it, from plane 0 to 1.
  ASSERT_TRUE(main.Router().Query(planeCycle).IsEnabled());
  ASSERT_TRUE(main.Router().Execute(planeCycle));
  EXPECT_EQ(plan->GetPlane(), 1);
  main.Router().UpdateCommands();
  // The text describes the active view, so the changed plane shows only once the plan view is
  // active again.
  EXPECT_EQ(main.Pane(paneView)->text(), "tree view");

  frame.ActivateView(plan);
  main.Router().UpdateCommands();
  EXPECT_EQ(main.Pane(paneView)->text(), "side view  X > Z ^ ");
  Quit(app);
}

TEST_F(AppTest, NewWindowsOpenInsideTheWorkAreaAndMaximisedWhenTheActiveOneIs) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& main = *app->GetMainFrame();
  main.resize(1024, 720);
  // Lets the new size reach the work area before it is measured.
  QApplication::processEvents();
  const QRect workArea = main.MdiArea().viewport()->rect();
  // A failed ASSERT in here leaves only the lambda, not the test; the window counts further down
  // would then fail too.
  const auto open = [&](const QString& menu, unsigned id) {
    QAction* command = MenuCommand(main, menu, id);
    ASSERT_NE(command, nullptr);
    command->trigger();
    QApplication::processEvents();
  };

  // Two more windows on the document, then a second document.
  open("&Window", windowNew);
  open("&Window", windowNew);
  open("&File", fileNew);
  const QList<QMdiSubWindow*> windows = main.MdiArea().subWindowList();
  // One window from the start, two more on its document and one for the second document.
  ASSERT_EQ(windows.size(), 4);
  for (const QMdiSubWindow* window : windows) {
    EXPECT_TRUE(workArea.contains(window->geometry()))
        << window->windowTitle().toStdString() << " at " << window->x() << ", " << window->y()
        << " sized " << window->width() << " x " << window->height();
    EXPECT_FALSE(window->isMaximized());
  }

  // While the active window is maximised, new ones are too.
  main.ActiveFrame()->showMaximized();
  open("&Window", windowNew);
  EXPECT_TRUE(main.ActiveFrame()->isMaximized());
  EXPECT_EQ(main.MdiArea().subWindowList().size(), 5);
  open("&File", fileNew);
  EXPECT_TRUE(main.ActiveFrame()->isMaximized());
  EXPECT_EQ(main.MdiArea().subWindowList().size(), 6);

  // Restoring the active window is enough for the next one to open at normal size inside the work
  // area again.
  main.ActiveFrame()->showNormal();
  open("&File", fileNew);
  EXPECT_FALSE(main.ActiveFrame()->isMaximized());
  EXPECT_TRUE(workArea.contains(main.ActiveFrame()->geometry()));
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
