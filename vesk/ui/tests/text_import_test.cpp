/*
 * Drives the text and parameter-file importers through their real dialog window and checks the
 * points and stations that reach the document. One group of tests builds an importer on a written
 * file, opens the window itself and clicks Import. The other calls RunImportDialog or
 * ImportVornFile, which do not return until the dialog closes, so the clicks are handed to
 * WhenModal beforehand and the lambda's findings are checked afterwards. Document, plan view and
 * current-document setting come from the fixture, so each test starts with an empty network.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "ImportTesting.h"
#include "vesk/import/ParFileImporter.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ImportDialogRunner.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/RunningImportDialog.h"

namespace vesk {
namespace {

using test::PlaneView;
using test::SelectedRows;
using test::RowCentre;
using test::Texts;
using test::WhenModal;

// The click goes to the viewport, the child widget on which a Qt item view receives its mouse
// events. Plain clicks on several rows add up to a multiple selection here, as the selection test
// below relies on.
void ClickLine(QListView& lines, int row) {
  QTest::mouseClick(lines.viewport(), Qt::LeftButton, {},
                    RowCentre(lines, row));
}

// A file of point lines "P<i> <i> <2i> <3i>"; the lines given in `bad` have
// a z that is no number.
std::string PointLines(int count, const std::vector<int>& bad = {}) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    // With bad = {5} the sixth line becomes "P5 5 10 abc", while its neighbour stays "P4 4 8 12".
    const bool fails = std::find(bad.begin(), bad.end(), i) != bad.end();
    text += "P" + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(2 * i) + " " +
            (fails ? "abc" : std::to_string(3 * i)) + "\n";
  }
  return text;
}

// The text importer's dialog on a document with a 2-D view, the document
// current as for the application's commands.
class TextImportDialogTest : public test::ImportTest {
protected:
  // The destructor body runs before the members are destroyed, so the current document is cleared
  // while the document still exists and no pointer to a dead one remains.
  TextImportDialogTest() { SetCurrentDocument(&document); }
  ~TextImportDialogTest() override { SetCurrentDocument(nullptr); }

  // Loads the importer's file into a shown window on the document.
  void Open(ImportDialogWindow& window, DataImportDialog& importer) {
    // The snapshot is taken from the document before Initialise runs and before a test can click
    // anything. An ASSERT failure here leaves only this function; the calling test goes on.
    importer.SetOpeningSnapshot(&document, 0);
    importer.Initialise();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  std::vector<std::string> PointNames() const {
    std::vector<std::string> names;
    for (const VeskItem* item : document.GetNetwork().GetPoints())
      names.push_back(item->GetShortName());
    return names;
  }

  CVeskDoc document;
  // Declared after the document it refers to, so it is built later and destroyed earlier.
  PlaneView planView{document};
};

TEST_F(TextImportDialogTest, TwoDigitGroupsNameOnePoint) {
  // Five groups where a point line has four: the first two join to the name "12_3" and the other
  // three remain as x, y and z.
  TextFileImporter importer(WriteFile("joined.txt", "12 3 1.0 2.0 3.0\n"), false);
  ImportDialogWindow window(importer);
  Open(window, importer);
  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);

  ASSERT_EQ(PointNames(), (std::vector<std::string>{"12_3"}));
  const Location& position = document.GetNetwork().GetPoints()[0]->position;
  EXPECT_EQ(position.x, 1.0);
  EXPECT_EQ(position.y, 2.0);
  EXPECT_EQ(position.z, 3.0);
}

TEST_F(TextImportDialogTest, AFileOfPointLinesGivesOnePointPerLine) {
  TextFileImporter importer(WriteFile("points.txt", PointLines(5)), false);
  ImportDialogWindow window(importer);
  Open(window, importer);
  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);

  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P0", "P1", "P2", "P3", "P4"}));
  // The last line is "P4 4 8 12", so a z of 12 shows that the coordinates were not shifted between
  // lines.
  EXPECT_EQ(document.GetNetwork().GetPoints()[4]->position.z, 12.0);
  EXPECT_EQ(Texts(*window.Messages()), (std::vector<std::string>{"5 Point(s) imported"}));
  EXPECT_TRUE(window.DoneButton()->isEnabled());
}

TEST_F(TextImportDialogTest, AStationCutShortIsReportedOnItsLineAndTheNextIsRead) {
  // Three lines per station, rows 0 to 8. S2 starts at row 3 and has "Rotation" in row 4 where
  // "RxRyRz" is expected, so S2 is dropped and reading picks up again at S3.
  TextFileImporter importer(WriteFile("stations.out",
                                      "S1\nRxRyRz : 0 0 0\nxyz : 1 2 3\n"
                                      "S2\nRotation : 0 0 0\nxyz : 4 5 6\n"
                                      "S3\nRxRyRz : 0 0 0\nxyz : 7 8 9\n"),
                            false);
  ImportDialogWindow window(importer);
  Open(window, importer);
  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);

  std::vector<std::string> stations;
  for (const VeskItem* item : document.GetNetwork().GetStations())
    stations.push_back(item->GetShortName());
  EXPECT_EQ(stations, (std::vector<std::string>{"S1", "S3"}));
  ASSERT_EQ(Texts(*window.Messages()),
            (std::vector<std::string>{"Expected text 'RxRyRz' not found.", "2 Station(s) imported"}));
  // Choosing a message makes the line it belongs to current in the list of lines, which is how the
  // failing row can be observed.
  window.Messages()->setCurrentRow(0);
  EXPECT_EQ(window.Lines()->currentIndex().row(), 4) << "the message names the line that failed";
}

TEST_F(TextImportDialogTest, OnlySelectedLinesAreImportedAndOnlyFailedOnesStaySelected) {
  // Row 5 has the unreadable z. It is among the four rows clicked, so three points arrive, and row
  // 5 alone stays selected, ready for another try.
  TextFileImporter importer(WriteFile("points.txt", PointLines(10, {5})), false);
  ImportDialogWindow window(importer);
  Open(window, importer);
  for (const int row : {2, 5, 7, 8}) ClickLine(*window.Lines(), row);
  ASSERT_EQ(SelectedRows(*window.Lines()), (std::vector<int>{2, 5, 7, 8}));

  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);

  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P2", "P7", "P8"}));
  EXPECT_EQ(SelectedRows(*window.Lines()), (std::vector<int>{5}));
  EXPECT_EQ(Texts(*window.Messages()),
            (std::vector<std::string>{"'P5 5 10 abc...' Expected 'z' value not found",
                                      "3 Point(s) imported"}));
}

TEST_F(TextImportDialogTest, ReadHeaderWithoutAProjectLineEmptiesTheProject) {
  // A value is set beforehand so that an emptied project can be told from one that was not
  // touched.
  GetParameterBlock(&document)->project = "Old project";
  TextFileImporter importer(WriteFile("points.txt", "     TASK = epoch 2\n" + PointLines(2)), false);
  ImportDialogWindow window(importer);
  Open(window, importer);
  window.MenuCommand(DataImportDialog::commandReadHeader)->trigger();

  EXPECT_EQ(GetParameterBlock(&document)->project, "");
  EXPECT_EQ(GetParameterBlock(&document)->task, "epoch 2");
  EXPECT_EQ(Texts(*window.Messages()), (std::vector<std::string>{"Header data read."}));
}

TEST_F(TextImportDialogTest, AParameterFileWithoutStationsOrPointsImportsNothingAndCountsNothing) {
  // The file has coordinate records but yields no station or point, so the run reports false and
  // even the "imported" count message is absent.
  ParFileImporter importer(
      WriteFile("net.par", "Weighted Coordinates\nP1 X1 10\nP2 X3 2.5\nend\nP3 X1 1\n"), false);
  std::vector<std::string> messages;
  bool linesShown = true;
  // Registered before RunImportDialog, which blocks until the dialog closes. Escape closes it;
  // without that key the test would hang.
  WhenModal([&](ImportDialogWindow& window) {
    messages = Texts(*window.Messages());
    linesShown = window.Lines()->isVisible();
    QTest::keyClick(&window, Qt::Key_Escape);
  });

  EXPECT_FALSE(RunImportDialog(document, importer));

  EXPECT_TRUE(document.GetNetwork().GetAllObjects().empty());
  // The streamed text is evaluated only when the expectation fails, that is, when there is a first
  // message to show.
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(linesShown) << "a parameter file imports directly";
}

// Presses Ctrl+Shift+S in the middle of the direct-mode scan.
class StoppedScan : public ParFileImporter {
public:
  using ParFileImporter::ParFileImporter;

protected:
  // The counter goes up on each call and equals 4 just once, so the keys are pressed a single
  // time. The base method still runs for that fourth call, which is why P3 is among the imported
  // points. The cast needs the importer's view to be an ImportDialogWindow.
  void SkipToKeywordLine(int a, int b, bool keep) override {
    if (++lines_ == 4)
      QTest::keyClick(dynamic_cast<ImportDialogWindow*>(GetView())->Messages(), Qt::Key_S,
                      Qt::ControlModifier | Qt::ShiftModifier);
    ParFileImporter::SkipToKeywordLine(a, b, keep);
  }

private:
  int lines_ = 0;
};

// Stopping differs from aborting: the four records found by then are imported, Done accepts them,
// and the title marks the result as incomplete.
TEST_F(TextImportDialogTest, CtrlShiftSDuringTheScanImportsTheRecordsFoundSoFar) {
  const std::string path = WriteFile("net.par", PointLines(10));
  StoppedScan importer(path, false);
  std::string title;
  WhenModal([&](ImportDialogWindow& window) {
    title = window.windowTitle().toStdString();
    QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
  });

  EXPECT_TRUE(RunImportDialog(document, importer));

  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P0", "P1", "P2", "P3"}));
  EXPECT_EQ(title, "Import: " + path + " - incomplete");
}

TEST_F(TextImportDialogTest, TheImportPassSaysWhatAbortsItAndCtrlSDoes) {
  // The file is long so that the pass is still running when the timer fires.
  TextFileImporter importer(WriteFile("points.txt", PointLines(20000)), false);
  ImportDialogWindow window(importer);
  Open(window, importer);
  // Once the pass shows that it runs: its status and the window's width
  // read, then Ctrl+S.
  const int width = window.width();
  int widthDuringThePass = 0;
  std::string status;
  QTimer pressing;
  // Runs from inside the click on Import, since the pass lets events through. Until the status has
  // a text the pass has not shown itself, and the timer tries again a millisecond later.
  QObject::connect(&pressing, &QTimer::timeout, [&] {
    if (window.StatusLabel()->text().isEmpty()) return;
    // Stopped before processEvents, which could otherwise deliver the next timeout and enter this
    // lambda a second time.
    pressing.stop();
    // Lets the layout react to the long status text; the width read next would otherwise be the
    // one from before.
    QApplication::processEvents();
    widthDuringThePass = window.width();
    status = window.StatusLabel()->text().toStdString();
    QTest::keyClick(window.Lines(), Qt::Key_S, Qt::ControlModifier);
  });
  pressing.start(1);
  QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
  // The click returns once the pass is over. If the pass ended before the lambda got its chance,
  // this keeps the timer from firing later.
  pressing.stop();

  EXPECT_EQ(status, "Ctrl+S aborts, Ctrl+Shift+S stops and keeps what was read.  Importing '" +
                        importer.GetPath() + "'");
  EXPECT_EQ(widthDuringThePass, width) << "the long status is cut, not let widen the window";
  // Ctrl+S discards the whole pass, including the points read before the key, so there is nothing
  // for Done to keep.
  EXPECT_TRUE(PointNames().empty());
  EXPECT_FALSE(window.DoneButton()->isEnabled());
  EXPECT_EQ(Texts(*window.Messages()), (std::vector<std::string>{"Import canceled"}));
}

TEST_F(TextImportDialogTest, UndoRestoresTheDocumentAndDoneKeepsTheImportAsOneStep) {
  const std::size_t undoSteps = document.GetUndoStack().GetCount();
  TextFileImporter importer(WriteFile("points.txt", PointLines(3)), false);
  std::vector<std::string> afterUndo;
  bool doneAfterUndo = true;
  bool registered = false;
  WhenModal([&](ImportDialogWindow& window) {
    // The dialog is registered only while it runs: here it is this window, and after the run the
    // pointer is null again.
    registered = RunningImportDialog() == &window;
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
    // Undo inside the dialog takes back the first import and disables Done; the second import
    // makes it available again.
    window.MenuCommand(DataImportDialog::commandUndo)->trigger();
    afterUndo = PointNames();
    doneAfterUndo = window.DoneButton()->isEnabled();
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
    QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
  });

  EXPECT_TRUE(RunImportDialog(document, importer));

  EXPECT_TRUE(registered) << "the application hands the running dialog its keys";
  EXPECT_EQ(RunningImportDialog(), nullptr);
  EXPECT_TRUE(afterUndo.empty());
  EXPECT_FALSE(doneAfterUndo);
  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P0", "P1", "P2"}));
  // Two imports and an undo inside the dialog add a single step to the document's stack, and one
  // OnEditUndo removes all three points.
  EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps + 1);
  document.OnEditUndo();
  EXPECT_TRUE(PointNames().empty());
}

TEST_F(TextImportDialogTest, AParameterFileTakesItsImporterWhateverTheFilter) {
  // Queues the answer to the file dialog, so it has to precede ImportVornFile. The hidden list of
  // lines shows that the .par file went to the direct importer.
  service.expectFileDialog(WriteFile("net.par", PointLines(2)));
  bool linesShown = true;
  WhenModal([&](ImportDialogWindow& window) {
    linesShown = window.Lines()->isVisible();
    QTest::mouseClick(window.DoneButton(), Qt::LeftButton);
  });

  EXPECT_TRUE(ImportVornFile(document));

  EXPECT_FALSE(linesShown);
  EXPECT_EQ(PointNames(), (std::vector<std::string>{"P0", "P1"}));
  // An ASSERT, because the next line indexes the first recorded dialog.
  ASSERT_EQ(service.fileDialogs().size(), 1u);
  EXPECT_EQ(service.fileDialogs()[0].filters.size(), 4u);
  // An answer without a path stands for a cancelled file dialog, and the import then returns
  // false.
  service.expectFileDialog(std::nullopt);
  EXPECT_FALSE(ImportVornFile(document)) << "no file chosen";
}

}  // namespace
}  // namespace vesk
