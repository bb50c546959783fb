// A document's window as a user meets it: the tree choosing what the list
// shows, the list's columns, edits in the plan view, and Undo and Redo.
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QLabel>
#include <QTest>
#include <QTreeWidget>

#include "AppTesting.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;

// The example's window, with what its tree and its list show.
class DocumentWindowTest : public ExampleWindowTest {
protected:
  template <class Kind>
  Kind& Find() {
    for (AppView* view : Frame().Views())
      if (auto* found = dynamic_cast<Kind*>(view)) return *found;
    throw std::logic_error("no such view");
  }
  CVeskListView& List() { return Find<CVeskListView>(); }
  // Clicks the tree's node of the text, as the user chooses what the list
  // shows.
  void ClickTree(const QString& text) {
    auto& tree = Find<CVeskTreeView>();
    const QList<QTreeWidgetItem*> nodes = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(nodes.isEmpty()) << text.toStdString();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(nodes.front()).center());
  }
  std::string Cell(int row, int column) {
    return List().model()->index(row, column).data().toString().toStdString();
  }
  std::vector<std::string> Headings() {
    std::vector<std::string> headings;
    for (int column = 0; column < List().model()->columnCount(); ++column)
      headings.push_back(List().model()->headerData(column, Qt::Horizontal).toString().toStdString());
    return headings;
  }
  // Insert > Point, then a click at the plan view's client pixel.
  void InsertPointAt(QPoint client) {
    Menu("&Insert", newPoint)->trigger();
    QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, client);
  }
  // Rows of the list whose X is not shown.
  int RowsWithoutX() {
    int rows = 0;
    for (int row = 0; row < List().model()->rowCount(); ++row) rows += Cell(row, 1).empty() ? 1 : 0;
    return rows;
  }
};

// The list keeps showing every point's values through the lock and through
// undo and redo: a locked document takes nothing back, an unlocked one
// shows each step.
TEST_F(DocumentWindowTest, UndoAndRedoAroundTheLockLeaveTheListShowingTheValues) {
  ClickTree("Point");
  ASSERT_EQ(List().CategoryText(), "Point");
  for (const double x : {3.0, 5.0, 7.0}) InsertPointAt(At(x, 1.0));
  ASSERT_EQ(Doc().GetNetwork().GetPoints().size(), 11u);
  Menu("&Insert", lock)->trigger();
  ASSERT_TRUE(Doc().IsLocked());

  for (int i = 0; i < 3; ++i) QTest::keyClick(&View(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(Doc().GetNetwork().GetPoints().size(), 11u);
  EXPECT_EQ(List().model()->rowCount(), 11);
  EXPECT_EQ(RowsWithoutX(), 0);

  Menu("&Insert", lock)->trigger();
  ASSERT_FALSE(Doc().IsLocked());
  for (int i = 0; i < 3; ++i) Menu("&Edit", editUndo)->trigger();
  EXPECT_EQ(Doc().GetNetwork().GetPoints().size(), 8u);
  EXPECT_EQ(List().model()->rowCount(), 8);
  EXPECT_EQ(RowsWithoutX(), 0);

  for (int i = 0; i < 3; ++i) Menu("&Edit", editRedo)->trigger();
  EXPECT_EQ(List().model()->rowCount(), 11);
  EXPECT_EQ(RowsWithoutX(), 0);
}

TEST_F(DocumentWindowTest, APointClickedOutsideTheBoundaryIsRefusedWithAReason) {
  QLabel* message = app->GetMainFrame()->Pane(0);
  const QRect client = View().viewport()->rect();
  const QPoint outside = client.bottomRight() - QPoint(5, 5);
  const QRect boundary(At(Doc().GetPlayGround()->GetHorzMin(0), Doc().GetPlayGround()->GetVertMax(0)),
                       At(Doc().GetPlayGround()->GetHorzMax(0), Doc().GetPlayGround()->GetVertMin(0)));
  ASSERT_FALSE(boundary.contains(outside));

  InsertPointAt(outside);
  EXPECT_EQ(Doc().GetNetwork().GetPoints().size(), 8u);
  EXPECT_EQ(message->text().toStdString(), "Nothing placed: the click is outside the boundary.");

  // Inside, the point is placed.
  QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, At(5.0, 1.0));
  EXPECT_EQ(Doc().GetNetwork().GetPoints().size(), 9u);
}

TEST_F(DocumentWindowTest, TheListsHeadEveryColumnAndShowNamesWhole) {
  // A station named in full, as the list shows names in full.
  const std::string longName = "Tracker on the pillar north-east of the hall";
  {
    const CurrentDocumentScope current(&Doc());
    Doc().GetNetwork().GetStations().front()->SetName(longName, VeskItem::nameLong);
    Doc().GetPlayGround()->trueNames = 1;
  }
  ClickTree("Station");
  ASSERT_EQ(List().CategoryText(), "Station");
  std::vector<std::string> headings = Headings();
  ASSERT_GE(headings.size(), 2u);
  EXPECT_EQ(headings[1], "level");
  for (std::size_t column = 0; column < headings.size(); ++column)
    EXPECT_FALSE(headings[column].empty()) << "column " << column;
  int row = 0;
  while (row < List().model()->rowCount() && Cell(row, 0) != longName) ++row;
  ASSERT_LT(row, List().model()->rowCount());
  const QRect nameCell = List().visualRect(List().model()->index(row, 0));
  EXPECT_GE(nameCell.width(), List().fontMetrics().horizontalAdvance(QString::fromStdString(longName)));

  // A direction's values start in the column after its name.
  ClickTree("Direction");
  ASSERT_EQ(List().CategoryText(), "Direction");
  headings = Headings();
  ASSERT_GE(headings.size(), 2u);
  EXPECT_EQ(headings[1], "horizontal angle");
  for (std::size_t column = 0; column < headings.size(); ++column)
    EXPECT_FALSE(headings[column].empty()) << "column " << column;
  EXPECT_FALSE(Cell(0, 1).empty());
}

}  // namespace
}  // namespace vesk::test
