/*
 * Runs the DXF import command from the choice of a file to the undo stack. ImportDxfFile blocks in
 * a modal dialog, so the clicks are handed to WhenModal beforehand. The handler copies the
 * window's texts into local vectors while the dialog is open, and the checks follow once the
 * command has returned.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "ImportTesting.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/ItemGridDialog.h"

namespace vesk {
namespace {

using test::RowCentre;
using test::Texts;
using test::WhenModal;

// Group codes and values alternate: 10, 20 and 30 give the start (1, 2, 0), and 11, 21 and 31 give
// the end (3, 4, 0).
constexpr const char* oneLine =
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n0\nENDSEC\n0\nEOF\n";

class DxfImportDialogTest : public test::ImportTest {
protected:
  DxfImportDialogTest() { SetCurrentDocument(&document); }
  // Runs before the members are destroyed, so the global pointer is cleared while the document
  // still exists.
  ~DxfImportDialogTest() override { SetCurrentDocument(nullptr); }

  CVeskDoc document;
  test::PlaneView planView{document};
};

// The command's road: the file chosen, the lines listed with their details,
// Import, Done, and the drawing kept as one undo step.
TEST_F(DxfImportDialogTest, ALineIsImportedThroughTheDialog) {
  service.expectFileDialog(WriteFile("one.dxf", oneLine));
  service.expectMessageBox(IDNO);
  std::vector<std::string> lines;
  std::vector<std::string> messages;
  std::vector<std::string> details;
  WhenModal([&](ImportDialogWindow& window) {
    lines = Texts(*window.Lines());
    QListView& list = *window.Lines();
    // A double click as the window system sends it: a click, then the double click.
    const QPoint line0 = RowCentre(list, 0);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, line0);
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, line0);
    // Without a details window the vector stays empty, and the comparison below fails instead of a
    // null pointer being followed.
    if (ItemGridDialog* grid = window.Details()) {
      GridCtrl& cells = grid->Grid();
      for (int row = 0; row < cells.Rows(); ++row)
        for (int column = 0; column < cells.Cols(); ++column) {
          // Text() reads the current cell, so row and column are moved before each reading.
          cells.SetRow(row);
          cells.SetCol(column);
          details.push_back(QString::fromStdString(cells.Text()).trimmed().toStdString());
        }
    }
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
    messages = Texts(*window.Messages());
    QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
  });

  EXPECT_TRUE(ImportDxfFile(document));

  EXPECT_EQ(lines, std::vector<std::string>{"LINE  -  0"});
  // Twelve cells in rows of four: the headings, then one row for each end point with its first
  // cell empty.
  EXPECT_EQ(details, (std::vector<std::string>{"LINE", "X", "Y", "Z", "", "1.000", "2.000", "0.000", "", "3.000",
                                               "4.000", "0.000"}));
  EXPECT_EQ(messages, (std::vector<std::string>{"1 DXF-Element(s) imported", "    1 LINE"}));
  ASSERT_EQ(document.GetDrawing().GetElements().size(), 1u);
  EXPECT_EQ(static_cast<const DxfElement&>(*document.GetDrawing().GetElements()[0]).GetVertices(),
            (std::vector<DxfVertex>{{1, 2, 0}, {3, 4, 0}}));
  document.OnEditUndo();
  EXPECT_TRUE(document.GetDrawing().IsEmpty());
}

TEST_F(DxfImportDialogTest, NoFileChosenRunsNoDialog) {
  service.expectFileDialog(std::nullopt);
  EXPECT_FALSE(ImportDxfFile(document));
  EXPECT_TRUE(document.GetUndoStack().IsEmpty());
}

}  // namespace
}  // namespace vesk
