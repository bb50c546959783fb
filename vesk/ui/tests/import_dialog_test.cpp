/*
 * Runs the import and export dialog on small files of point lines, mostly through mouse and key
 * events. The importer does the loading and the pass, and an ImportDialogWindow built on it shows
 * the lines, messages and progress. Some tests build the window themselves, others let
 * RunImportDialog run it modally and act from a WhenModal handler set up beforehand. To act in the
 * middle of a load or a pass, a test sets whileLoading or whileImporting, which the importer calls
 * with the index of the line.
 */
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "ImportTesting.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/ItemGridDialog.h"
#include "vesk/ui/WaitLoop.h"

namespace vesk {
namespace {

using test::PlaneView;
using test::SelectedRows;
using test::RowCentre;
using test::RowCount;
using test::Texts;
using test::PointImporter;
using test::WhenModal;

std::vector<std::string> PointNames(const CVeskDoc& document) {
  std::vector<std::string> names;
  // Keeps the network's order, so the comparisons in the tests also check the order in which
  // points were added.
  for (VeskItem* item : document.GetNetwork().GetPoints()) names.push_back(item->GetShortName());
  return names;
}

class ImportDialogTest : public test::ImportTest {
protected:
  // A file of `count` point lines P0, P1, ...
  std::string PointFile(const std::string& name, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "P" + std::to_string(i) + "\n";
    return WriteFile(name, text);
  }
  // Shows the window and loads its file as the dialog's initialisation does.
  static void Open(ImportDialogWindow& window, PointImporter& importer) {
    // The window must already be built on the importer, because the load fills its list. This
    // first load runs before the window is shown; a load started later by the menu command runs
    // with the window on the screen.
    importer.Initialise();
    window.show();
    // A failed ASSERT leaves just this helper; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
};

TEST_F(ImportDialogTest, ALoadListsTheFilesLinesAndNamesItInTheTitle) {
  // Mixes both kinds of line end, an empty line, a line of blanks and a last line without an end.
  // Three lines remain in the list.
  const std::string path = WriteFile("points.txt", "P1\r\n\n   \nP2\nP3");
  PointImporter importer(path);
  ImportDialogWindow window(importer);
  importer.Initialise();

  EXPECT_EQ(Texts(*window.Lines()), (std::vector<std::string>{"P1", "P2", "P3"}));
  EXPECT_EQ(window.windowTitle().toStdString(), "Import: " + path);
  EXPECT_EQ(window.ImportButton()->text().toStdString(), "&Import");
  EXPECT_FALSE(window.DoneButton()->isEnabled());
  // Before the window is on the screen the load shows a progress window.
  ASSERT_FALSE(service.progress().empty());
  EXPECT_EQ(service.progress().front().kind, ui::ScriptedUiService::ProgressEvent::Kind::Begin);
  EXPECT_EQ(service.progress().back().kind, ui::ScriptedUiService::ProgressEvent::Kind::End);
}

TEST_F(ImportDialogTest, AFileThatCannotBeReadIsReportedAndListsNothing) {
  PointImporter importer(WriteFile("missing/none.txt", ""));
  ImportDialogWindow window(importer);
  // The answer has to be queued before Initialise, since the box comes up during the load.
  service.expectMessageBox(IDOK);
  importer.Initialise();
  ASSERT_EQ(service.messageBoxes().size(), 1u);
  EXPECT_NE(service.messageBoxes()[0].text.find("none.txt"), std::string::npos);
  EXPECT_EQ(RowCount(*window.Lines()), 0);
  EXPECT_EQ(window.windowTitle(), "Import");
}

TEST_F(ImportDialogTest, CancelInTheProgressWindowOfTheFirstLoadEndsTheDialog) {
  PointImporter importer(PointFile("points.txt", 5));
  ImportDialogWindow window(importer);
  // The first load runs inside DoModal, so the cancelling is arranged before the call.
  service.cancelProgress();
  EXPECT_EQ(window.DoModal(), IDCANCEL);
  EXPECT_FALSE(window.isVisible());
}

TEST_F(ImportDialogTest, CtrlShiftSDuringALoadEmptiesTheListAndMarksTheTitleIncomplete) {
  const std::string path = PointFile("points.txt", 10);
  PointImporter importer(path);
  ImportDialogWindow window(importer);
  Open(window, importer);
  // The callback runs inside the load, so the key press reaches the window while lines are still
  // being read.
  importer.whileLoading = [&](int index) {
    if (index == 4)
      QTest::keyClick(window.Lines(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
  };
  // The load command asks for a file, so the answer is queued before the command is triggered.
  service.expectFileDialog(path);
  window.MenuCommand(DataImportDialog::commandLoadFile)->trigger();

  EXPECT_EQ(RowCount(*window.Lines()), 0);
  EXPECT_EQ(window.windowTitle().toStdString(), "Import: " + path + " - incomplete");
}

TEST_F(ImportDialogTest, CtrlSDuringLoadFileKeepsTheLinesReadAndNamesNoFile) {
  PointImporter importer(PointFile("first.txt", 3));
  ImportDialogWindow window(importer);
  Open(window, importer);
  // The first load put its path into the title. The plain "Import" expected at the end therefore
  // shows that the aborted load took the name away again.
  ASSERT_NE(window.windowTitle(), "Import");
  importer.whileLoading = [&](int index) {
    // The key comes at index 4, and that line is still kept: five of the ten lines stay, P0 to P4.
    if (index == 4) QTest::keyClick(window.Lines(), Qt::Key_S, Qt::ControlModifier);
  };
  service.expectFileDialog(PointFile("second.txt", 10));
  window.MenuCommand(DataImportDialog::commandLoadFile)->trigger();

  EXPECT_EQ(Texts(*window.Lines()), (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4"}));
  EXPECT_EQ(window.windowTitle(), "Import");
  EXPECT_FALSE(window.DoneButton()->isEnabled());
  EXPECT_TRUE(window.StatusLabel()->text().isEmpty()) << "no 'Done' for an aborted load";
}

TEST_F(ImportDialogTest, AVisiblePassShowsItsAbortKeyAndProgressInTheStatusBar) {
  const std::string path = PointFile("points.txt", 3);
  PointImporter importer(path);
  ImportDialogWindow window(importer);
  Open(window, importer);
  std::string status;
  bool progressShown = false;
  // Status text and progress bar are recorded during the pass, because the bar is hidden again
  // once the pass has ended.
  importer.whileImporting = [&](int) {
    status = window.StatusLabel()->text().toStdString();
    progressShown = window.ProgressBar()->isVisible();
  };
  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);

  EXPECT_EQ(status, "Ctrl+S aborts, Ctrl+Shift+S stops and keeps what was read.  Importing '" + path + "'");
  EXPECT_TRUE(progressShown);
  EXPECT_FALSE(window.ProgressBar()->isVisible());
  EXPECT_TRUE(window.DoneButton()->isEnabled());
  EXPECT_EQ(Texts(*window.Messages()),
            (std::vector<std::string>{"3 Point(s) imported", "end of the file"}));
  window.IdleUpdate();
  EXPECT_TRUE(window.MenuCommand(DataImportDialog::commandUndo)->isEnabled());
  EXPECT_TRUE(window.MenuCommand(DataImportDialog::commandPrintImport)->isEnabled());
  EXPECT_FALSE(window.MenuCommand(DataImportDialog::commandProperties)->isEnabled());
}

TEST_F(ImportDialogTest, ImportTakesTheSelectedLinesAndLeavesTheUntakenSelected) {
  CVeskDoc document;
  PointImporter importer(WriteFile("points.txt", "P0\nP1\n#2\nP3\nP4\n"));
  // Ties the importer to the document by hand, as the window is built here without
  // RunImportDialog.
  importer.SetOpeningSnapshot(&document, 0);
  ImportDialogWindow window(importer);
  Open(window, importer);
  // The clicks carry no modifier key, yet they add up: a click on one row leaves the rows chosen
  // earlier selected.
  for (int row : {1, 2, 4})
    QTest::mouseClick(window.Lines()->viewport(), Qt::LeftButton, {},
                      RowCentre(*window.Lines(), row));
  ASSERT_EQ(SelectedRows(*window.Lines()), (std::vector<int>{1, 2, 4}));

  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);

  // P0 and P3 were not selected and stay out. Of the three selected lines, P1 and P4 are imported
  // and lose their selection, while "#2" is refused and keeps it.
  EXPECT_EQ(PointNames(document), (std::vector<std::string>{"P1", "P4"}));
  EXPECT_EQ(SelectedRows(*window.Lines()), (std::vector<int>{2}));
  EXPECT_EQ(
      Texts(*window.Messages()),
      (std::vector<std::string>{"not a point: #2", "2 Point(s) imported", "end of the file"}));
}

TEST_F(ImportDialogTest, SelectAllSelectsTheImportableLinesAndImportsNothing) {
  CVeskDoc document;
  PointImporter importer(WriteFile("points.txt", "P0\n#1\nP2\n"));
  importer.SetOpeningSnapshot(&document, 0);
  ImportDialogWindow window(importer);
  Open(window, importer);

  QTest::mouseClick(window.SelectAllButton(), Qt::LeftButton);

  // Row 1 holds "#1", which is no point, so it is passed over. Finding this out takes no import
  // pass: the counter stays at 0 and the document stays empty.
  EXPECT_EQ(SelectedRows(*window.Lines()), (std::vector<int>{0, 2}));
  EXPECT_TRUE(PointNames(document).empty());
  EXPECT_EQ(importer.importPasses, 0);
  EXPECT_FALSE(window.DoneButton()->isEnabled());
}

TEST_F(ImportDialogTest, AMessageMovesTheCaretToItsLineAndOneWithoutALineMovesNothing) {
  PointImporter importer(WriteFile("points.txt", "P0\nP1\n#2\nP3\n"));
  ImportDialogWindow window(importer);
  Open(window, importer);
  // Selects just the line that is no point, so the pass refuses it and that refusal becomes the
  // first message.
  QTest::mouseClick(window.Lines()->viewport(), Qt::LeftButton, {},
                    RowCentre(*window.Lines(), 2));
  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  ASSERT_EQ(window.Messages()->count(), 3);
  // NoUpdate moves the caret without touching the selection. With the caret on row 3, away from
  // the refused line, a later jump to row 2 can be told from no movement at all.
  window.Lines()->selectionModel()->setCurrentIndex(window.Lines()->model()->index(3, 0),
                                                    QItemSelectionModel::NoUpdate);

  window.Messages()->setCurrentRow(2);  // "end of the file", no line
  EXPECT_EQ(window.Lines()->currentIndex().row(), 3);
  window.Messages()->setCurrentRow(0);  // "not a point: #2"
  EXPECT_EQ(window.Lines()->currentIndex().row(), 2);
  // Choosing a message also hands the keyboard focus to the lines.
  EXPECT_TRUE(window.Lines()->hasFocus());
}

// Esc and the close box during a pass: nothing is undone under the running
// pass, no second pass starts, and the dialog ends when the pass is over.
class WayOutDuringPassTest : public ImportDialogTest,
                             public ::testing::WithParamInterface<bool /* close box */> {};

TEST_P(WayOutDuringPassTest, WaitsForTheEndOfThePass) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  // The import dialog does not run for a document without a 2-D view, so one is put up first.
  PlaneView planView(document);
  const std::size_t undoSteps = document.GetUndoStack().GetCount();
  PointImporter importer(PointFile("points.txt", 6));
  std::vector<std::string> namesAfterExit;
  // Both flags start with the value that fails the test, so a callback that never ran cannot pass
  // unnoticed.
  bool endedDuringPass = true;
  bool lineClickedDuringPass = true;
  WhenModal([&](ImportDialogWindow& window) {
    // Set from inside the handler because the window exists only now, and before the click on
    // Import, which runs the pass.
    importer.whileImporting = [&](int index) {
      if (index == 2) {
        if (GetParam())
          window.close();
        else
          QTest::keyClick(window.Lines(), Qt::Key_Escape);
        // The mouse click goes through the window's event handling, while click() calls the button
        // directly; neither may start a second pass.
        QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
        window.ImportButton()->click();
        QTest::mouseClick(window.Lines()->viewport(), Qt::LeftButton, {},
                          RowCentre(*window.Lines(), 5));
        lineClickedDuringPass =
            window.Lines()->selectionModel()->isSelected(window.Lines()->model()->index(5, 0));
      }
      if (index == 4) {
        // Two lines after the way out was taken, the document must still be growing. The point of
        // the current line is already in, so index 4 gives the five names P0 to P4.
        namesAfterExit = PointNames(document);
        endedDuringPass = importer.HasEnded();
      }
    };
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  });

  // False stands for an import that was not kept, the same result as after a plain cancel.
  EXPECT_FALSE(RunImportDialog(document, importer));

  EXPECT_EQ(namesAfterExit, (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4"}));
  EXPECT_FALSE(endedDuringPass);
  EXPECT_EQ(importer.importPasses, 1);
  EXPECT_FALSE(lineClickedDuringPass) << "the selection the pass reads stays as it was";
  EXPECT_EQ(importer.GetResult(), IDCANCEL);
  EXPECT_TRUE(PointNames(document).empty()) << "restored once the pass was over";
  EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps);
  // The document is a local variable, so the global pointer is cleared before it goes out of
  // scope.
  SetCurrentDocument(nullptr);
}

// Bool() runs the test twice: false presses Esc, true closes the window.
INSTANTIATE_TEST_SUITE_P(EscOrCloseBox, WayOutDuringPassTest, ::testing::Bool());

TEST_F(ImportDialogTest, EscDuringTheDirectPassEndsTheDialogWhenThePassIsOver) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  PlaneView planView(document);
  // The last argument turns on the direct mode, in which the pass starts without a click on
  // Import. That is why no WhenModal handler is needed here.
  PointImporter importer(PointFile("points.txt", 5), {}, true);
  std::size_t pointsAfterEsc = 0;
  importer.whileImporting = [&](int index) {
    // RunImportDialog makes the window itself, so the callback gets it from the importer. The cast
    // to a reference throws if the view is of another type.
    auto& window = dynamic_cast<ImportDialogWindow&>(*importer.GetView());
    // Esc goes to the message list, since the list of lines is hidden in this mode.
    if (index == 1) QTest::keyClick(window.Messages(), Qt::Key_Escape);
    if (index == 3) pointsAfterEsc = PointNames(document).size();
    EXPECT_FALSE(window.Lines()->isVisible()) << "the direct mode lists no lines";
  };

  EXPECT_FALSE(RunImportDialog(document, importer));

  // Esc came at index 1, but at index 3 the points P0 to P3 are there: the pass went on to its end
  // before anything was taken back.
  EXPECT_EQ(pointsAfterEsc, 4u);
  EXPECT_EQ(importer.importPasses, 1);
  EXPECT_TRUE(PointNames(document).empty());
  SetCurrentDocument(nullptr);
}

// Cancel after an import brings the document back; "&Done" keeps the import
// as one undo step.
class EndAfterImportTest : public ImportDialogTest,
                           public ::testing::WithParamInterface<bool /* done */> {};

TEST_P(EndAfterImportTest, CancelRestoresAndDoneKeepsOneUndoStep) {
  CVeskDoc document;
  SetCurrentDocument(&document);
  PlaneView planView(document);
  // A point that was there before the import shows that Cancel and undo remove the imported points
  // and nothing else.
  auto before = std::make_unique<Point>();
  before->SetShortName("A");
  document.GetNetwork().AddObject(std::move(before), 1);
  // Counted after "A" was added, so the difference below comes from the import alone.
  const std::size_t undoSteps = document.GetUndoStack().GetCount();
  PointImporter importer(PointFile("points.txt", 2));
  WhenModal([&](ImportDialogWindow& window) {
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
    if (GetParam())
      QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
    else
      QTest::keyClick(&window, Qt::Key_Escape);
  });

  EXPECT_EQ(RunImportDialog(document, importer), GetParam());

  if (GetParam()) {
    EXPECT_EQ(PointNames(document), (std::vector<std::string>{"A", "P0", "P1"}));
    EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps + 1);
    EXPECT_EQ(planView.plane, -1) << "no active 2-D view to take a plane from";
    // One undo takes out P0 and P1 together, so both cases must end with "A" alone.
    document.OnEditUndo();
  } else {
    EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps);
  }
  EXPECT_EQ(PointNames(document), (std::vector<std::string>{"A"}));
  SetCurrentDocument(nullptr);
}

INSTANTIATE_TEST_SUITE_P(CancelOrDone, EndAfterImportTest, ::testing::Bool());

TEST_F(ImportDialogTest, ADocumentWithoutA2DViewRunsNoDialog) {
  CVeskDoc document;
  PointImporter importer(PointFile("points.txt", 1));
  EXPECT_FALSE(RunImportDialog(document, importer));
  EXPECT_EQ(document.GetUndoStack().GetCount(), 0u);
}

TEST_F(ImportDialogTest, FiltersJoinBehindInFrontOrInPlace) {
  struct Case {
    int where;
    const char* text;
    const char* expected;
  };
  // The first number places the new filter: -1 behind the present one, 1 in front of it, 0 in its
  // place. When two are joined, the closing "||" of the front one shrinks to a single separator,
  // so one "||" remains at the end.
  for (const Case& c : {Case{-1, "B|*.b||", "A|*.a|B|*.b||"}, Case{1, "B|*.b||", "B|*.b|A|*.a||"},
                        Case{0, "B|*.b||", "B|*.b||"}}) {
    PointImporter importer("unused.txt", "A|*.a||");
    importer.AddFilter(c.text, c.where);
    EXPECT_EQ(importer.GetFilter(), c.expected) << "where " << c.where;
  }
  PointImporter importer("unused.txt", "A|*.a||");
  importer.AddFilter("", -1);
  EXPECT_EQ(importer.GetFilter(), DefaultImportFilter());
  EXPECT_TRUE(DefaultImportFilter().ends_with("|*.*||")) << DefaultImportFilter();
}

TEST_F(ImportDialogTest, AnEmptyPathAsksForAFileToRead) {
  const std::string path = PointFile("chosen.txt", 1);
  // The file dialog opens inside the importer's constructor, so its answer is queued first.
  service.expectFileDialog(path);
  PointImporter importer("", "A|*.a||");
  EXPECT_EQ(importer.GetPath(), path);
  ASSERT_EQ(service.fileDialogs().size(), 1u);
  EXPECT_EQ(service.fileDialogs()[0].mode, ui::FileDialogMode::Open);
  // The importer's own filter comes after the base asked.
  EXPECT_EQ(service.fileDialogs()[0].filters,
            (std::vector<ui::FileFilter>{{"Any File (*.*)", "*.*"}}));
}

TEST_F(ImportDialogTest, ADoubleClickOpensTheLineDetailsBesideTheLines) {
  PointImporter importer(PointFile("points.txt", 3));
  ImportDialogWindow window(importer);
  Open(window, importer);
  QListView& lines = *window.Lines();
  // A double click as the window system sends it: a click, then the double click.
  const QPoint line1 = RowCentre(lines, 1);
  QTest::mouseClick(lines.viewport(), Qt::LeftButton, {}, line1);
  QTest::mouseDClick(lines.viewport(), Qt::LeftButton, {}, line1);

  ItemGridDialog* details = window.Details();
  ASSERT_NE(details, nullptr);
  EXPECT_TRUE(details->isVisible());
  // The left edge of the details lies where the list of lines ends on the right.
  EXPECT_EQ(details->x(), lines.mapToGlobal(QPoint(0, 0)).x() + lines.width());
  EXPECT_EQ(details->Grid().Rows(), 1);
  EXPECT_EQ(details->Grid().columnWidth(0), 995 / GridCtrl::twipsPerPixel);

  details->close();
  // A deferred deletion waits for the event loop, which is not running here. Sending the events by
  // hand completes it, and Details() must then give null rather than a dead window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(window.Details(), nullptr);
}

// Writes "line N" for each of `lines`, or fails.
class Exporter : public ImportDialogBase {
public:
  Exporter(const std::string& path, int lines) : ImportDialogBase(path, true), lines_(lines) {
    // In direct mode the export starts by itself, without a click on the import button.
    directMode = true;
  }

protected:
  int AskDirectImport() override { return 1; }
  int WriteExport() override {
    for (int i = 0; i < lines_; ++i) WriteLine("line " + std::to_string(i));
    // ReportCount is given just the word, so the count is set before the call.
    passCount = lines_;
    ReportCount("Line");
    // 0 reports a failed export. With no lines to write, the exporter thus plays the failure that
    // must leave the old contents in place.
    return lines_ > 0 ? 1 : 0;
  }

private:
  int lines_;
};

TEST_F(ImportDialogTest, AnExportReplacesItsFileOnlyWhenWrittenWhole) {
  const std::string path = WriteFile("out.inp", "old contents\n");
  auto contents = [&] {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The failing run comes first, while the file still holds the old contents; the run with two
  // lines then replaces them.
  for (const int lines : {0, 2}) {
    Exporter exporter(path, lines);
    ImportDialogWindow window(exporter);
    exporter.Initialise();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(window.Lines()->isVisible()) << "direct mode shows no lines";
    EXPECT_EQ(window.windowTitle(), "Export");
    if (lines == 0) {
      EXPECT_EQ(contents(), "old contents\n") << "a failed export leaves the file";
    }
  }
  // Read after the loop, when the exporter and its window have been destroyed.
  EXPECT_EQ(contents(), "line 0\nline 1\n");
}

}  // namespace
}  // namespace vesk
