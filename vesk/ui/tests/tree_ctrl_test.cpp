// The multi-selection tree driven by mouse and keys.
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "vesk/ui/CTreeCtrlEx.h"

namespace vesk {
namespace {

// A shown tree with the rows A, B, C, D, X, Y in display order, X and Y being children of D. The
// three callbacks record what the control reports, so a test can check notifications as well as
// selection and caret.
class TreeCtrlExTest : public ::testing::Test {
protected:
  TreeCtrlExTest() {
    for (const char* name : {"A", "B", "C", "D"}) {
      // The parent passed to the constructor owns the item, so the vectors of this fixture hold
      // plain pointers that must not be deleted.
      auto* item = new QTreeWidgetItem(&tree, QStringList{name});
      items.push_back(item);
    }
    for (const char* name : {"X", "Y"}) new QTreeWidgetItem(items[3], QStringList{name});
    tree.expandAll();
    tree.onSelChanged = [this](const CTreeCtrlEx::Notification& n) { changed.push_back(n.itemNew); };
    tree.onBeginDrag = [this](const CTreeCtrlEx::Notification& n) { dragged.push_back(n.itemNew); };
    tree.onKeyDown = [this](const CTreeCtrlEx::Notification& n) { keys.push_back(n.key); };
    tree.resize(200, 200);
    tree.show();
    // Gives the tree its layout before At asks for item rectangles to click on.
    QApplication::processEvents();
  }
  QTreeWidgetItem* Named(const char* name) {
    // Searches children too; value(0) yields null when no item has the text.
    return tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive).value(0);
  }
  QPoint At(const char* name) { return tree.visualItemRect(Named(name)).center(); }
  void Click(const char* name, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, keys, At(name));
  }
  // The selected items' texts in display order.
  std::string Selected() {
    std::string texts;
    // itemBelow steps through visible rows, so children of a collapsed item are not listed even if
    // they are selected.
    for (QTreeWidgetItem* item = tree.topLevelItem(0); item; item = tree.itemBelow(item))
      if (item->isSelected()) texts += item->text(0).toStdString();
    return texts;
  }
  // Whether a label editor shows.
  bool Editing() {
    // A closed editor can remain a hidden child of the viewport until Qt deletes it, so existence
    // alone does not count.
    for (const QLineEdit* editor : tree.viewport()->findChildren<QLineEdit*>())
      if (editor->isVisible()) return true;
    return false;
  }
  std::string Caret() { return tree.Caret() ? tree.Caret()->text(0).toStdString() : ""; }

  CTreeCtrlEx tree;
  std::vector<QTreeWidgetItem*> items;
  std::vector<QTreeWidgetItem*> changed;
  std::vector<QTreeWidgetItem*> dragged;
  std::vector<int> keys;
};

TEST_F(TreeCtrlExTest, ShiftClicksSelectRangesFromTheAnchorAndCtrlClicksToggle) {
  Click("A");
  Click("D", Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "ABCD");
  EXPECT_EQ(Caret(), "D");
  // The anchor is still A, not the caret D: the range is formed anew as A to B, and C and D drop
  // out.
  Click("B", Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "AB");
  EXPECT_EQ(Caret(), "B");
  Click("D", Qt::ControlModifier);
  EXPECT_EQ(Selected(), "ABD");
  EXPECT_EQ(Caret(), "D");
  Click("A", Qt::ControlModifier);
  EXPECT_EQ(Selected(), "BD");
  // Five clicks, five notifications. The last one names A although that click deselected it.
  EXPECT_EQ(changed.size(), 5u);
  EXPECT_EQ(changed.back(), Named("A"));
  Click("C");
  EXPECT_EQ(Selected(), "C");
}

TEST_F(TreeCtrlExTest, DraggingASelectedItemKeepsTheSelectionAndAPlainReleaseSelectsItAlone) {
  Click("A");
  Click("C", Qt::ShiftModifier);
  const QPoint from = At("B");
  // Pressing on an item of a multiple selection must not narrow it yet, since a drag may follow.
  // The move goes two pixels beyond Qt's drag distance, so it counts as a drag and the release
  // leaves ABC alone.
  QTest::mousePress(tree.viewport(), Qt::LeftButton, {}, from);
  QTest::mouseMove(tree.viewport(), from + QPoint(QApplication::startDragDistance() + 2, 0));
  QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, from);
  EXPECT_EQ(dragged, std::vector<QTreeWidgetItem*>{Named("B")});
  EXPECT_EQ(Selected(), "ABC");
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, from);
  EXPECT_EQ(Selected(), "B");
  EXPECT_EQ(dragged.size(), 1u);
}

TEST_F(TreeCtrlExTest, ALabelEditStartsOnlyAfterTheDoubleClickTimeWithoutADoubleClick) {
  tree.SetEditLabels(true);
  tree.SetDoubleClickInterval(100);
  Click("B");
  // The first click selects B; the second, on the item already selected, starts the wait for the
  // label edit.
  Click("B");
  EXPECT_TRUE(tree.IsEditLabelPending());
  EXPECT_FALSE(Editing()) << "not before the time";
  EXPECT_TRUE(QTest::qWaitFor([&] { return Editing(); }, 2000));
  // The key goes to the widget with the focus, which is the editor rather than the tree.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !Editing(); }, 2000));

  // A longer time, so that the double click surely arrives while the edit is pending. The later
  // wait of 400 ms outlasts the 300 ms, so an edit not cancelled would have opened by then.
  tree.SetDoubleClickInterval(300);
  Click("C");
  Click("C");
  QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, At("C"));
  EXPECT_FALSE(tree.IsEditLabelPending());
  QTest::qWait(400);
  EXPECT_FALSE(Editing());
}

TEST_F(TreeCtrlExTest, CollapsingDeselectsTheHiddenItemsWhichTheCountLeavesOut) {
  Click("X");
  Click("Y", Qt::ControlModifier);
  Click("A", Qt::ControlModifier);
  EXPECT_EQ(tree.GetSelectedCount(), 3);
  // Hides X and Y, leaving A as the only one of three selected items. They are asked directly
  // because Selected skips hidden rows.
  Named("D")->setExpanded(false);
  EXPECT_FALSE(Named("X")->isSelected());
  EXPECT_FALSE(Named("Y")->isSelected());
  EXPECT_EQ(tree.GetSelectedCount(), 1);
}

TEST_F(TreeCtrlExTest, ShiftArrowsExtendTheRangeAndReportTheKeyEvenAtTheEnd) {
  Click("B");
  QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "BC");
  EXPECT_EQ(Caret(), "C");
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(Selected(), "D");
  Click("Y");
  // Y is the last row, so selection and caret stay where they are.
  QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
  EXPECT_EQ(Selected(), "Y");
  EXPECT_EQ(Caret(), "Y");
  // Down was pressed three times but two entries are recorded, so one press goes unreported.
  EXPECT_EQ(keys, (std::vector<int>{Qt::Key_Down, Qt::Key_Down}));
}

TEST_F(TreeCtrlExTest, ARightClickMovesTheCaretOnlyWhileAtMostOneItemIsSelected) {
  Click("A");
  Click("B", Qt::ControlModifier);
  // With A and B selected, a right click elsewhere changes neither selection nor caret. With C
  // alone, the second one moves both to A.
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, At("D"));
  EXPECT_EQ(Selected(), "AB");
  EXPECT_EQ(Caret(), "B");
  Click("C");
  QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, At("A"));
  EXPECT_EQ(Selected(), "A");
  EXPECT_EQ(Caret(), "A");
}

}  // namespace
}  // namespace vesk
