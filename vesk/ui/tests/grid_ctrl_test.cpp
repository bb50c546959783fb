/*
 * Checks the grid control and the edit dialog that lies over one of its cells. The grid holds cell
 * texts and, behind them, an array of values; WriteCells carries the array into the cells and
 * ReadCells carries it back. Array indices leave out the headings, so Value(0, 0) belongs to cell
 * (1, 1). Text, SetText and the number writers work on the current cell, which therefore has to be
 * set first.
 */
#include <array>
#include <string>

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include "com/com_variant.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/GridEditDialog.h"

namespace vesk {
namespace {

// A 2 x 2 grid of doubles with its headings, the current cell at (1, 1).
class GridTest : public ::testing::Test {
protected:
  GridTest() {
    grid.Setup(GridCtrl::elementDouble, 2, 2, "%-15.3lf");
    grid.Fill({"c1", "c2"}, {"r1", "r2"}, 1000, 600);
    grid.SetRow(1);
    grid.SetCol(1);
  }
  std::string CellText(int row, int column) const {
    // QTableWidget returns null for a cell that never got an item; here that counts as empty text.
    const QTableWidgetItem* cell = grid.item(row, column);
    return cell ? cell->text().toStdString() : std::string();
  }

  GridCtrl grid;
};

TEST_F(GridTest, FillMakesRoomForTheArrayAndItsHeadings) {
  GridCtrl filled;
  filled.Setup(5, 2, 2, "%lf");
  filled.Fill({"c1", "c2"}, {"r1", "r2"}, 1500, 600);
  // Two rows of values and the heading row make three; the same holds for the columns.
  EXPECT_EQ(filled.Rows(), 3);
  EXPECT_EQ(filled.Cols(), 3);
  EXPECT_EQ(filled.item(0, 0), nullptr) << "cell (0, 0) stays empty";
  EXPECT_EQ(filled.item(0, 1)->text(), "c1");
  EXPECT_EQ(filled.item(0, 2)->text(), "c2");
  EXPECT_EQ(filled.item(1, 0)->text(), "r1");
  EXPECT_EQ(filled.item(2, 0)->text(), "r2");
  // The last width goes to the heading column, the one before it to the value columns.
  EXPECT_EQ(filled.ColWidth(0), 600);
  EXPECT_EQ(filled.ColWidth(2), 1500);
}

TEST_F(GridTest, EditTextToCellTakesExactlyTheNumbersACellReadsBack) {
  QLineEdit edit;
  for (const char* number : {"0", "-0", "0.0", "0e+0", "0E0", "+.0", "12.5", " 7 "}) {
    grid.SetText("old");
    edit.setText(number);
    EXPECT_TRUE(EditTextToCell(edit, grid)) << number;
    EXPECT_EQ(grid.Text(), QString(number).trimmed().toStdString());
    double value = -1;
    EXPECT_TRUE(grid.GetCellDouble(value)) << number;
  }
  // The whole text must be a number: "12abc" does not pass on its leading 12. "1." and "nan" are
  // refused too, although strtod would accept both.
  for (const char* other : {"", "  ", "abc", "0 0", "12abc", "1.", "nan"}) {
    grid.SetText("old");
    edit.setText(other);
    EXPECT_FALSE(EditTextToCell(edit, grid)) << other;
    EXPECT_EQ(grid.Text(), "old");
    EXPECT_EQ(edit.selectedText(), edit.text()) << "refused text selected for retyping";
  }
}

TEST_F(GridTest, WritingANumberTellsWhetherTheCellHeldAnotherNumber) {
  struct Case {
    const char* before;
    bool changed;
  };
  // A change is reported when a different number stood there before, as with "2". Empty text and
  // "x" held no number, so they give false, yet the new text is written all the same.
  for (const Case& c : {Case{"1.5", false}, Case{"2", true}, Case{"", false}, Case{"x", false}}) {
    grid.SetText(c.before);
    EXPECT_EQ(grid.SetCellDouble(1.5, "%-15.3lf"), c.changed) << c.before;
    EXPECT_EQ(grid.Text(), "1.500          ");
  }
  // The old text is compared as a whole number: 3.7 is cut to 3 and equals the new value, while
  // -3.2 and 4 differ from it.
  for (const Case& c : {Case{"3.7", false}, Case{"-3.2", true}, Case{"4", true}}) {
    grid.SetText(c.before);
    EXPECT_EQ(grid.SetCellInt(3, "%d"), c.changed) << c.before;
    EXPECT_EQ(grid.Text(), "3");
  }
  // Texts of any length: no buffer to overflow.
  grid.SetCellDouble(1.25, "%2000.2f");
  EXPECT_EQ(grid.Text().size(), 2000u);
  EXPECT_TRUE(grid.Text().ends_with(" 1.25"));
}

TEST_F(GridTest, SettingTextsKeepsTheCurrentCellAndSetCellValueMovesIt) {
  grid.SetRow(2);
  grid.SetCol(1);
  // The texts begin after the heading cell, so "x" lands in (0, 1) and "b" in (2, 0).
  grid.SetRowTexts(0, {"x"});
  grid.SetColumnTexts(0, {"a", "b"});
  EXPECT_EQ(CellText(0, 1), "x");
  EXPECT_EQ(CellText(0, 2), "") << "a missing text empties its cell";
  EXPECT_EQ(CellText(2, 0), "b");
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1);

  // Text put into an empty cell counts as a change, whereas a number put into an empty cell, as in
  // the next call, does not.
  EXPECT_TRUE(grid.SetCellValue(1, 2, com::ComVariant(u"text"), "%d"));
  EXPECT_EQ(CellText(1, 2), "text");
  EXPECT_FALSE(grid.SetCellValue(1, 1, com::ComVariant(std::int32_t{7}), "%d")) << "was empty";
  EXPECT_EQ(CellText(1, 1), "7");
  EXPECT_FALSE(grid.SetCellValue(2, 2, com::ComVariant(1.5f), "%.2f"));
  EXPECT_EQ(CellText(2, 2), "1.50");
  EXPECT_FALSE(grid.SetCellValue(2, 1, com::ComVariant(true), "%d"));
  EXPECT_EQ(CellText(2, 1), "") << "a boolean writes nothing";
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1);
}

TEST_F(GridTest, CellsGoIntoTheArrayAndBack) {
  grid.SetValue(0, 0, 1.0);
  grid.SetValue(0, 1, 2.0);
  grid.SetValue(1, 0, 3.0);
  grid.SetValue(1, 1, 4.0);
  EXPECT_FALSE(grid.WriteCells()) << "empty cells held no numbers to change";
  EXPECT_FALSE(grid.WriteCells()) << "the same numbers again";
  grid.SetValue(0, 0, 1.5);
  EXPECT_TRUE(grid.WriteCells());
  EXPECT_EQ(CellText(2, 1), "3.000          ");
  EXPECT_EQ(grid.Row(), 1);

  // Cell (1, 2) belongs to Value(0, 1) and cell (2, 1) to Value(1, 0). Reading goes row by row, so
  // 20 is stored before the bad cell stops it, and Value(1, 0) keeps its 3.
  grid.item(1, 2)->setText("20");
  grid.item(2, 1)->setText("no number");
  EXPECT_FALSE(grid.ReadCells());
  EXPECT_EQ(grid.Value(0, 1), 20.0) << "cells before the bad one are stored";
  EXPECT_EQ(grid.Value(1, 0), 3.0);
  EXPECT_EQ(grid.Row(), 2);
  EXPECT_EQ(grid.Col(), 1) << "the bad cell is left current";
}

TEST_F(GridTest, FloatElementsAreHeldNarrowedAndExchangedWithAnArray) {
  GridCtrl matrix(GridCtrl::elementFloat, 2, 2, "%.4f");
  matrix.Fill({"x", "y"}, {"x", "y"}, -1, -1);
  matrix.SetValue(0, 0, 0.1);
  // 0.1 has no exact float, so the value read back is the nearest float widened again, not the
  // double 0.1.
  EXPECT_EQ(matrix.Value(0, 0), static_cast<double>(0.1f));

  std::array<float, 4> in{1.5f, 2.5f, 3.5f, 4.5f};
  // False fills the grid from the array, true fills the array from the grid. The order is row by
  // row: 3.5 at index 2 is element (1, 0), shown in cell (2, 1).
  matrix.ExchangeValues(false, std::span(in));
  EXPECT_EQ(matrix.item(2, 1)->text(), "3.5000");
  std::array<float, 4> out{};
  matrix.ExchangeValues(true, std::span(out));
  EXPECT_EQ(out, in);
  std::array<float, 2> tooShort{};
  matrix.ExchangeValues(true, std::span(tooShort));
  EXPECT_EQ(tooShort[1], 2.5f) << "indices beyond the array are skipped";
}

TEST_F(GridTest, TheEditDialogLiesOverTheGridsCellAndTakesOnlyNumbers) {
  grid.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
  grid.SetCol(0);
  // Sets the width of column 0 so that column 1 begins at exactly 1500 twips, which are the 100
  // pixels expected below.
  grid.SetColWidth(0, 1500 - grid.CellLeft());
  grid.SetCol(1);
  ASSERT_EQ(grid.CellLeft(), 1500);

  GridEditDialog dialog(grid);
  EXPECT_EQ(dialog.geometry().left(), grid.mapToGlobal(QPoint(0, 0)).x() + 100);
  EXPECT_EQ(dialog.geometry().top(),
            grid.mapToGlobal(QPoint(0, 0)).y() + grid.CellTop() / GridCtrl::twipsPerPixel);
  EXPECT_EQ(dialog.width(), grid.columnWidth(1));

  dialog.Edit()->setText("abc");
  dialog.accept();
  // A QDialog's result is Rejected until it is accepted, so this shows that accept() did not go
  // through.
  EXPECT_EQ(dialog.result(), QDialog::Rejected) << "stays open";
  dialog.Edit()->setText(" 3.5 ");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(CellText(1, 1), "3.5");
}

TEST(GridEditDialogTest, OverAListCellItEditsTheTextAsTyped) {
  QTreeWidget list;
  list.setColumnCount(3);
  for (int i = 0; i < 30; ++i)
    list.addTopLevelItem(new QTreeWidgetItem({"a", "b" + QString::number(i), "c"}));
  list.resize(300, 200);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // Row 20 is reached by scrolling, so the dialog has to be placed by the visible rectangle of the
  // cell and not by its row number.
  list.scrollToItem(list.topLevelItem(20));
  std::string text = "b20";

  GridEditDialog dialog(list, 20, 1, text);
  const QRect cell = list.visualRect(list.model()->index(20, 1));
  EXPECT_EQ(dialog.geometry().topLeft(), list.viewport()->mapToGlobal(cell.topLeft()));
  EXPECT_EQ(dialog.Edit()->text(), "b20");
  dialog.Edit()->setText(" not a number ");
  dialog.accept();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // Over a list the text goes back into the caller's string untrimmed and without the number test.
  EXPECT_EQ(text, " not a number ");
}

}  // namespace
}  // namespace vesk
