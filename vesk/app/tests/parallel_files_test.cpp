/*
 * Checks the combo box that remembers recent entries, then the parallel-files dialog that uses one
 * such box for each file. A box keeps its list newest first and writes it to the application
 * profile, under a section such as "inp" and value names made from a numbered format; the tests
 * read the profile directly to see what was really saved. The dialog tests run the real menu
 * command on an empty document, with a script that fills in fields and presses OK while the dialog
 * is open. They then compare the document's objects, undo stack and action mode, so that a refused
 * import can be seen to leave no trace.
 */
#include <fstream>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MRUComboBox.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParallelFilesDialog.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ApplicationProfile.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

using Texts = std::vector<std::string>;

Texts ComboItems(const QComboBox& combo) {
  Texts items;
  for (int i = 0; i < combo.count(); ++i) items.push_back(combo.itemText(i).toStdString());
  return items;
}

// Opens the profile afresh on each call and so sees what was written there, not what a box holds
// in memory. A missing value reads as an empty string, which the tests use to show that an entry
// is gone.
std::string Stored(const char* section, const char* value) {
  QSettings profile = ApplicationProfile();
  profile.beginGroup(section);
  return profile.value(value).toString().toStdString();
}

// A box set up as the parallel-files dialog sets up its fields.
void SetUpAsTheDialogDoes(CMRUComboBox& combo, const char* section) {
  // Section and format come before LoadMRU, which needs both to find the stored values. With
  // refresh and save on add switched on, a later AddToMRU updates the drop-down and the profile by
  // itself.
  combo.SetMRURegKey(section);
  ASSERT_TRUE(combo.SetMRUValueFormat("File #%d"));
  combo.SetMaxMRUSize(10);
  combo.SetRefreshOnAdd(true);
  combo.SetSaveOnAdd(true);
  ASSERT_TRUE(combo.LoadMRU());
  combo.RefreshCtrl();
}

using RecentItemsBoxTest = AppTest;

TEST_F(RecentItemsBoxTest, ShrinkingKeepsTheNewestAndReAddingMovesAnEntryToTheTopAtOnce) {
  CMRUComboBox combo;
  SetUpAsTheDialogDoes(combo, "inp");
  // Each addition goes to the top, so the list ends up in reverse order of adding, and the oldest
  // entry, a.inp, is stored under number 5.
  for (const char* file : {"a.inp", "b.inp", "c.inp", "d.inp", "e.inp"}) ASSERT_TRUE(combo.AddToMRU(file));
  EXPECT_EQ(ComboItems(combo), (Texts{"e.inp", "d.inp", "c.inp", "b.inp", "a.inp"}));
  EXPECT_EQ(Stored("inp", "File #5"), "a.inp");

  // A size of 0 is refused with -1 and the old limit stays. An accepted size returns the one it
  // replaces, hence 10 on the next call.
  EXPECT_EQ(combo.SetMaxMRUSize(0), -1);
  EXPECT_EQ(combo.GetMaxMRUSize(), 10) << "nothing changed";
  EXPECT_EQ(combo.SetMaxMRUSize(3), 10);
  // Shrinking is not an addition, so the drop-down is refreshed by hand.
  combo.RefreshCtrl();
  EXPECT_EQ(ComboItems(combo), (Texts{"e.inp", "d.inp", "c.inp"}));

  // The third entry again: first in the box and in the profile at once, and
  // the edit field keeps what it showed.
  combo.setEditText("typed");
  // An entry already in the list moves instead of appearing twice: e, d, c becomes c, e, d, still
  // three entries. In the profile, numbers 4 and 5 held b.inp and a.inp before, so an empty number
  // 4 proves that the save also removes old values.
  ASSERT_TRUE(combo.AddToMRU("c.inp"));
  EXPECT_EQ(ComboItems(combo), (Texts{"c.inp", "e.inp", "d.inp"}));
  EXPECT_EQ(combo.currentText().toStdString(), "typed");
  EXPECT_EQ(Stored("inp", "File #1"), "c.inp");
  EXPECT_EQ(Stored("inp", "File #3"), "d.inp");
  EXPECT_EQ(Stored("inp", "File #4"), "") << "the dropped entries left the profile";
}

TEST_F(RecentItemsBoxTest, SettingsDecideWhereTheListGoesAndBadOnesAreRefused) {
  {
    // The box lives in its own block because its destructor saves the list, and that result can be
    // checked only after the block.
    CMRUComboBox combo;
    combo.SetMRURegKey("par");
    // A format without a place for the number would give each entry the same name. It is refused,
    // and the format stays as it was, here empty.
    EXPECT_FALSE(combo.SetMRUValueFormat("File"));
    EXPECT_EQ(combo.GetMRUValueFormat(), "");
    EXPECT_FALSE(combo.AddToMRU("x.par")) << "no format, no list";
    ASSERT_TRUE(combo.SetMRUValueFormat("File #%d"));
    EXPECT_FALSE(combo.SaveMRU()) << "no list made yet";
    // The first successful addition creates the list; until then there was nothing for SaveMRU to
    // write.
    ASSERT_TRUE(combo.AddToMRU("x.par"));
    ASSERT_TRUE(combo.AddToMRU("y.par"));
    // A new format after the list was made: the next save writes every entry
    // under the new names, in the same section.
    ASSERT_TRUE(combo.SetMRUValueFormat("Entry %d"));
    ASSERT_TRUE(combo.SaveMRU());
    EXPECT_EQ(Stored("par", "Entry 1"), "y.par");
    EXPECT_EQ(Stored("par", "Entry 2"), "x.par");
    EXPECT_EQ(Stored("par", "File #1"), "");
    // Changed without a save, so only the destructor can have written the list to "out".
    combo.SetMRURegKey("out");
  }
  EXPECT_EQ(Stored("out", "Entry 1"), "y.par") << "saved as the box went, under the last section";

  {
    CMRUComboBox combo;
    SetUpAsTheDialogDoes(combo, "inp");
    ASSERT_TRUE(combo.AddToMRU("z.inp"));
    // Clears the list in memory only. The stored entry survives until the destructor saves the
    // empty list at the end of the block, which then removes it.
    combo.ClearMRU();
    EXPECT_EQ(Stored("inp", "File #1"), "z.inp") << "the profile waits for the next save";
  }
  EXPECT_EQ(Stored("inp", "File #1"), "");
}

// The application with one empty document, its parallel-files dialog run
// from the File menu and handled by a script while it is open.
class ParallelFilesTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    app = Start({});
    document = app->GetDocTemplate().OpenDocumentFile("");
    ASSERT_NE(document, nullptr);
  }
  void TearDown() override {
    // A modified document would bring up the save question while the application quits.
    document->SetModifiedFlag(false);
    // The application goes before the base fixture is torn down, in reverse order of SetUp.
    Quit(app);
    AppTest::TearDown();
  }

  // Runs the command with `script` on the dialog; whether the dialog was
  // still open when the script ended (it is then cancelled).
  bool RunDialog(unsigned id, const std::function<void(ParallelFilesDialog&)>& script) {
    // A missing menu item is reported and ends the call with false, so the timer below is never
    // set without a dialog to handle.
    QAction* command = MenuCommand(*app->GetMainFrame(), "&File", id);
    EXPECT_NE(command, nullptr);
    if (!command) return false;
    bool stayedOpen = false;
    // Queued before the trigger, which blocks until the dialog closes, so the script runs within
    // the dialog's own event handling. Capturing locals by reference works for the same reason:
    // this function is still waiting in the trigger.
    QTimer::singleShot(0, [&] {
      auto* dialog = dynamic_cast<ParallelFilesDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(dialog, nullptr);
      script(*dialog);
      // Read before the reject below, which would make the answer false each time. True means that
      // OK refused to close the dialog, or that the script did not press it.
      stayedOpen = dialog->isVisible();
      if (stayedOpen) dialog->reject();
    });
    command->trigger();
    return stayedOpen;
  }
  static void ClickOk(ParallelFilesDialog& dialog) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
  }
  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = File(name);
    std::ofstream(path) << text;
    return path;
  }
  // The names come in the network's own order, and the tests compare that order as well.
  Texts ObjectNames() const {
    Texts names;
    for (const VeskItem* item : document->GetNetwork().GetAllObjects()) names.push_back(item->GetShortName());
    return names;
  }

  std::unique_ptr<CVeskApp> app;
  // Belongs to the application and must not be used after Quit.
  CVeskDoc* document = nullptr;
};

TEST_F(ParallelFilesTest, EmptyFieldsCloseWithoutAnUndoStepAndAMissingFileKeepsTheDialog) {
  EXPECT_FALSE(RunDialog(command::importParallel, [](ParallelFilesDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Parallel Import of Vorn Files");
    ClickOk(dialog);
  }));
  EXPECT_TRUE(document->GetUndoStack().IsEmpty());

  const std::string missing = File("none.par");
  // The answer has to be waiting before OK is pressed, since the message appears during that
  // click.
  ui.expectMessageBox(IDOK);
  EXPECT_TRUE(RunDialog(command::importParallel, [&missing](ParallelFilesDialog& dialog) {
    CMRUComboBox& field = dialog.GetCombo(ParallelFilesDialog::rowParameter);
    field.setEditText(QString::fromStdString(missing));
    ClickOk(dialog);
    // Checked while the dialog is still open: after the refusal the whole path is selected, so
    // that typing replaces it.
    EXPECT_EQ(field.lineEdit()->selectedText().toStdString(), missing) << "selected to be corrected";
  }));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "File does not exist !");
  EXPECT_EQ(ui.messageBoxes()[0].caption, missing);
  EXPECT_TRUE(document->GetUndoStack().IsEmpty());
  // The import must also leave its own action mode when it fails, not only when it succeeds.
  EXPECT_EQ(document->GetActionMode(), CVeskDoc::modeNormal);
}

// An input file naming ABCDEFGH, which the document holds: the file's can be
// given no number. The refusal is shown, the dialog stays for another file
// and the document is as it was.
TEST_F(ParallelFilesTest, AFileWithANameThatCannotBeNumberedIsRefusedAndTheDialogStays) {
  auto held = std::make_unique<Point>();
  held->SetName("ABCDEFGH", VeskItem::nameLong | VeskItem::nameShort);
  // The network takes over the point. Clearing the stacks afterwards makes sure that any undo step
  // found later comes from the import.
  document->GetNetwork().AddObject(std::move(held), 0);
  document->ClearActionStacks();
  const std::string input = Write("full.inp", "Theodolite Stations\nS1 0 0 0 0f 0f 0\n\nEND\n\n"
                                               "Object Points\nABCDEFGH 1 2 3\n\nEND\n");
  ui.expectMessageBox(IDOK);
  EXPECT_TRUE(RunDialog(command::importParallel, [&input](ParallelFilesDialog& dialog) {
    dialog.GetCombo(ParallelFilesDialog::rowInput).setEditText(QString::fromStdString(input));
    // Set up before OK, because the name conflict shows up during the import that OK starts. The
    // name already has 8 characters, so even one added digit would make 9, one more than fits.
    AppendANumberWhenAConflictShows();
    ClickOk(dialog);
  }));
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text, "No free name with the prefix 'ABCDEFGH' fits into 8 characters");
  // S1 comes first in the file and has no conflict, yet it is not in the document either: the
  // import is taken whole or not at all.
  EXPECT_EQ(ObjectNames(), Texts{"ABCDEFGH"});
  EXPECT_TRUE(document->GetUndoStack().IsEmpty());
  EXPECT_EQ(document->GetActionMode(), CVeskDoc::modeNormal);
}

// The listing adds a second station, S2, and its distance to P1, a point that only the input file
// defines. It can be resolved only if both files are read into the same network, the input file
// first.
TEST_F(ParallelFilesTest, AnInputFileAndItsOutputListingBecomeOneNetworkInOneUndoStep) {
  const std::string input = Write("net.inp",
                                  "Theodolite Stations\nS1 0 0 0 0f 0f 0\n\nEND\n\n"
                                  "Object Points\nP1 1 2 3\n\nEND\n\n"
                                  "Distances\nS1 P1 3.74 3e-05\nEND\n");
  const std::string listing = Write("net.out",
                                    "number of instruments                1\nnumber of points                     0\n"
                                    "number of distances                  1  (reduced to horizontal with code 2)\n"
                                    "\nFinal results\n\nS2\nRxRyRz :   0.1 0.2 0.3\n xyz   :   4.0 5.0 6.0\n\n"
                                    "\n\ndistance residuals\nS2 P1 3.7 0.0001 0.001\n"
                                    "\nhistogram of distance residuals\n 1 2 3\n");
  EXPECT_FALSE(RunDialog(command::importParallel, [&](ParallelFilesDialog& dialog) {
    dialog.GetCombo(ParallelFilesDialog::rowInput).setEditText(QString::fromStdString(input));
    dialog.GetCombo(ParallelFilesDialog::rowOutput).setEditText(QString::fromStdString(listing));
    ClickOk(dialog);
  }));
  EXPECT_EQ(ObjectNames(), (Texts{"S1", "P1", "S2"}));
  Texts distances;
  for (const VeskItem* item : document->GetNetwork().GetDistances()) {
    // The cast relies on GetDistances returning observations only.
    const auto* distance = static_cast<const Observation*>(item);
    distances.push_back(distance->from->GetShortName() + ">" + distance->to->GetShortName());
  }
  EXPECT_EQ(distances, (Texts{"S1>P1", "S2>P1"}));
  // Two files were read, but one undo must take back both, as the empty model further down
  // confirms.
  EXPECT_EQ(document->GetUndoStack().GetCount(), 1u);
  // Each field keeps its list in a section of its own, and a field joins it only when it was
  // filled in.
  EXPECT_EQ(Stored("inp", "File #1"), input);
  EXPECT_EQ(Stored("out", "File #1"), listing);
  EXPECT_EQ(Stored("par", "File #1"), "") << "an empty field joins no list";

  document->OnEditUndo();
  EXPECT_TRUE(document->IsModelEmpty());

  // The export names no output file: its row is hidden; the fields remember.
  EXPECT_TRUE(RunDialog(command::exportParallel, [&input](ParallelFilesDialog& dialog) {
    EXPECT_EQ(dialog.windowTitle(), "Export of Vorn Files");
    EXPECT_FALSE(dialog.GetCombo(ParallelFilesDialog::rowOutput).isVisible());
    EXPECT_FALSE(dialog.GetCombo(ParallelFilesDialog::rowOutput).isEnabled());
    // The input file is offered in the drop-down, but the edit field starts empty, so nothing is
    // exported under an old name by accident.
    EXPECT_EQ(ComboItems(dialog.GetCombo(ParallelFilesDialog::rowInput)), Texts{input});
    EXPECT_EQ(dialog.GetCombo(ParallelFilesDialog::rowInput).currentText(), "");
  }));
}

}  // namespace
}  // namespace vesk::test
