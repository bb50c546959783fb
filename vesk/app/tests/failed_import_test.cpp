/*
 * Feeds damaged, conflicting and unreadable files to the File menu's import and open commands,
 * then checks the messages shown and the network left behind. Tests write their input files
 * themselves and queue the answers to dialogs before triggering a command, because the dialogs
 * open while the command runs. The import tests share a helper that clicks Import, records the
 * window's title and messages, and then cancels. Comparing the document afterwards shows that a
 * cancelled import leaves nothing behind and takes nothing of an earlier import away.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ConflictResolutionDialog.h"
#include "vesk/ui/ImportDialogWindow.h"

namespace vesk::test {
namespace {

class FailedImportTest : public RunningAppTest {
protected:
  // The document opened first; at() throws if none is open.
  const Network& Imported() const { return app->GetDocTemplate().Documents().at(0)->GetNetwork(); }
};

// What the import window shows after File > Import > Vorn File on the file
// and a click on Import; the window is then closed with its Cancel button.
struct ImportWindowState {
  std::string title;
  std::vector<std::string> messages;
  // Stays false if the window never appeared, so expecting true also proves that the handler ran.
  bool closed = false;
};

// The handler fills the local state by reference while the menu command is still running, so the
// state is complete when trigger() returns. The optional callback can work on the window before
// Import is clicked; an empty one is skipped.
ImportWindowState ImportAndCancel(CVeskApp& app, ui::ScriptedUiService& ui, const std::string& path,
                                  const std::function<void(ImportDialogWindow&)>& importing = {}) {
  ImportWindowState state;
  ui.expectFileDialog(path);
  WhenTheDialogShows([&](ImportDialogWindow& window) {
    if (importing) importing(window);
    QTest::mouseClick(window.ImportButton(), Qt::LeftButton);
    // Read straight after the click, which relies on the import being finished by the time the
    // click returns, and before Cancel closes the window.
    state.title = window.windowTitle().toStdString();
    for (int i = 0; i < window.Messages()->count(); ++i)
      state.messages.push_back(window.Messages()->item(i)->text().toStdString());
    EXPECT_TRUE(window.CancelButton()->isEnabled());
    QTest::mouseClick(window.CancelButton(), Qt::LeftButton);
    state.closed = !window.isVisible();
  });
  MenuCommand(*app.GetMainFrame(), "&File", command::importVornFile)->trigger();
  return state;
}

TEST_F(FailedImportTest, EveryRefusalSaysWhyAndNamesTheFileAndLineAndCancelEndsTheWindow) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> reasons;  // %s stands for the file's path
  } cases[] = {
      {"binary.inp", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0\n", 21) + std::string(64, '\x01'),
       {"'%s' is not an engine input file: line 1 holds no section title", "Import canceled"}},
      {"empty.inp", "", {"'%s': the file is empty"}},
      {"damaged.inp",
       "Theodolite Stations\nS1 0 0 0 0 0 0\n\nEND\nObject Points\nP1 1 2 3\n\nQ2 1 x 3\n\nEND\n"
       "Observations\nS1 P1 327.7\nEND\nDistances\nS1 P1 2.5 x\n",
       {"Line 8: 'Q2 1 x 3...' Expected 'y' value not found", "1 Point(s) imported",
        "Line 12: 'S1 P1 327.7...' Expected 'vertical angle' value not found",
        "Line 15: 'S1 P1 2.5 x...' Expected 'std. dev.' value not found"}},
      {"numbers.inp",
       "Theodolite Stations\nS1 0 0 0 0 0 0\n\nS2 0 0 0 0 0 1e400\n\nEND\nObject Points\nP1 1 2 3\n\n"
       "P2 1e400 2 3\n\nP3 1 NaN 3\n\nP4 0x1p3 2 3\n\nP5 1 2 inf\n\nP6 1 NaN(123) 3\n\nEND\n"
       "Distances\nS1 P1 2.5 -inf\nEND\n",
       {"Line 4: 'S2 0 0 0 0 0 1e400...' The z-Rot value '1e400' is out of range",
        "Line 10: 'P2 1e400 2 3...' The x value '1e400' is out of range",
        "Line 12: 'P3 1 NaN 3...' The y value 'NaN' is not a finite number",
        "Line 14: 'P4 0x1p3 2 3...' The x value '0x1p3' is not a decimal number",
        "Line 16: 'P5 1 2 inf...' The z value 'inf' is not a finite number",
        "Line 18: 'P6 1 NaN(123) 3...' The y value 'NaN(123)' is not a finite number",
        "Line 22: 'S1 P1 2.5 -inf...' The std. dev. value '-inf' is not a finite number"}},
  };
  // The cases run one after another in the same document, so anything a cancelled import left
  // behind would still be there at the check after the loop.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = File(c.name);
    // Binary mode writes the bytes and line ends as they stand in the table.
    std::ofstream(path, std::ios::binary) << c.text;
    const ImportWindowState state = ImportAndCancel(*app, ui, path);
    EXPECT_EQ(state.title, "Import: " + path);
    std::vector<std::string> expected;
    for (std::string reason : c.reasons) {
      if (const auto at = reason.find("%s"); at != std::string::npos) reason.replace(at, 2, path);
      expected.push_back(reason);
    }
    // Each expected reason must be among the messages; their order and further messages are not
    // checked.
    for (const std::string& reason : expected)
      EXPECT_NE(std::find(state.messages.begin(), state.messages.end(), reason), state.messages.end())
          << reason << "\n among: " << ::testing::PrintToString(state.messages);
    EXPECT_TRUE(state.closed);
  }
  // This also covers damaged.inp, whose messages reported one point as imported before Cancel was
  // clicked.
  EXPECT_TRUE(Imported().GetAllObjects().empty()) << "Cancel took the import back";
}

TEST_F(FailedImportTest, AfterACancelledNameConflictTheWindowStillCloses) {
  const std::string path = File("net.inp");
  std::ofstream(path) << "Object Points\nP1 1 2 3\nEND\n";
  ui.expectFileDialog(path);
  ImportAllWhenTheDialogShows();
  MenuCommand(*app->GetMainFrame(), "&File", command::importVornFile)->trigger();
  ASSERT_EQ(Imported().GetAllObjects().size(), 1u);

  // Arranged before the second import of the same file, whose P1 meets the P1 already in the
  // document. The conflict dialog opens during the click on Import and is rejected there.
  WhenShown<ConflictResolutionDialog>([](ConflictResolutionDialog& dialog) { dialog.reject(); });
  const ImportWindowState state = ImportAndCancel(*app, ui, path);
  EXPECT_TRUE(state.closed);
  // Still one object: the conflicting P1 was not added again, and Cancel did not remove the one
  // from the first import.
  EXPECT_EQ(Imported().GetAllObjects().size(), 1u);
  ui.expectMessageBox(IDNO);  // the first import is not saved
}

TEST_F(FailedImportTest, ObservationsOntoObjectsOfAnEarlierImportAreRefusedWithTheReason) {
  const std::string first = File("net.inp");
  std::ofstream(first) << "Theodolite Stations\nS1 0 0 0 0 0 0\n\nEND\nObject Points\nP1 10 0 0\n\nP2 0 10 0\n\n"
                          "END\nHeight differences\nP1 P2 0.5 0.001\nEND\n";
  ui.expectFileDialog(first);
  ImportAllWhenTheDialogShows();
  MenuCommand(*app->GetMainFrame(), "&File", command::importVornFile)->trigger();
  // Taken after the first import, so the comparison at the end covers its objects and its height
  // difference.
  const std::string before = NetworkText(Imported());
  ASSERT_EQ(Imported().GetAllObjects().size(), 3u);

  const std::string second = File("readings.inp");
  // The station section is empty and there are no points, so S1, P1 and P2 exist only through the
  // first file. That is why all four readings are refused although the document knows their ends.
  std::ofstream(second) << "Theodolite Stations\nEND\nObservations\nS1 P1 100 90 0.001 0.002\n"
                           "S1 P2 50 95 0.003 0.004\nEND\nDistances\nS1 P1 10.0 0.002\nS1 P2 11.0 0.004\nEND\n";
  const ImportWindowState state = ImportAndCancel(*app, ui, second);
  // The excerpt is at most the first 20 characters of the line: 'S1 P1 100 90 0.001 0.002' is cut
  // to 'S1 P1 100 90 0.001 0', while the 16 characters of 'S1 P1 10.0 0.002' appear whole.
  const auto refused = [&second](int line, const std::string& excerpt, const std::string& to) {
    return "Line " + std::to_string(line) + ": '" + excerpt + "...' Neither 'S1' nor '" + to +
           "' is a station or point imported from '" + second +
           "': an observation is imported only with an end from the same file";
  };
  for (const std::string& reason : {refused(4, "S1 P1 100 90 0.001 0", "P1"),
                                    refused(5, "S1 P2 50 95 0.003 0.", "P2"),
                                    refused(8, "S1 P1 10.0 0.002", "P1"), refused(9, "S1 P2 11.0 0.004", "P2")})
    EXPECT_NE(std::find(state.messages.begin(), state.messages.end(), reason), state.messages.end())
        << reason << "\n among: " << ::testing::PrintToString(state.messages);
  EXPECT_TRUE(state.closed);
  // Equal text means that no reading was added and that Cancel undid only its own import.
  EXPECT_EQ(NetworkText(Imported()), before);
  ui.expectMessageBox(IDNO);  // the first import is not saved
}

TEST_F(FailedImportTest, AFileThatIsNoDocumentIsNamedWhenOpened) {
  const std::string path = File("notes.vsk");
  // The length of 8 is given because the data has zero bytes from the second byte on, where a
  // plain C string would end.
  std::ofstream(path, std::ios::binary) << std::string("\x01\0\0\0\xff\xff\x01\x80", 8);
  ui.expectFileDialog(path);
  ui.expectMessageBox(IDOK);
  MenuCommand(*app->GetMainFrame(), "&File", command::fileOpen)->trigger();
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  const std::string named = "'" + path + "' is not a Vesk document or is damaged: ";
  // Only the beginning is compared, up to the colon; the detail that follows it is left open and
  // printed if the check fails.
  EXPECT_EQ(ui.messageBoxes()[0].text.substr(0, named.size()), named) << ui.messageBoxes()[0].text;
}

}  // namespace
}  // namespace vesk::test
