/*
 * Checks how system parameters are stored to and loaded from files, and where they end up. With a
 * document open, storing takes that document's parameter block; without one, the global default
 * block is used, from which new documents copy their settings. The global block outlives a single
 * application run, so the tests reset it or check it between steps. Most cases go through the
 * frame's commands with scripted dialogs and read the result from the message pane; the last uses
 * Qt's own file dialog to check the proposed folder and name.
 */
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <regex>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "ui/QtUiService.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

using namespace command;

std::string StatusText(const CVeskApp& app) {
  return app.GetMainFrame()->Pane(0)->text().toStdString();
}

// The file is written before the application starts and the global block is then reset, so a unit
// of 2 and the project "Dam" can come back only through the load.
TEST_F(AppTest, AParameterFileLoadedWithoutADocumentSetsWhatNewDocumentsStartFrom) {
  const std::string file = File("feet.syp");
  GlobalDefaultParameterBlock().lengthUnit = 2;
  GlobalDefaultParameterBlock().project = "Dam";
  ASSERT_TRUE(StoreParameterFile(file));
  GlobalDefaultParameterBlock() = ParameterBlock();

  std::unique_ptr<CVeskApp> app = Start({});
  ui.expectFileDialog(file);
  ASSERT_TRUE(app->GetMainFrame()->Router().Execute(loadParameterFile));
  const ui::FileDialogRequest& request = ui.fileDialogs().at(0);
  EXPECT_EQ(request.title, "Load Parameter File");
  EXPECT_EQ(request.initialName, "") << "no document to start beside";
  EXPECT_TRUE(request.fileMustExist);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].patterns, "*.syp");
  EXPECT_EQ(StatusText(*app), "System parameters loaded from '" + file + "'");

  // The new document is made after the load, which shows that its settings are taken from the
  // global block.
  ASSERT_TRUE(app->GetMainFrame()->Router().Execute(fileNew));
  const PlayGround& frame = *app->GetDocTemplate().Documents().at(0)->GetPlayGround();
  EXPECT_EQ(frame.lengthUnit, 2);
  EXPECT_EQ(frame.project, "Dam");
  Quit(app);
}

// Loads three bad files in turn: one cut in half, one that is plain text and one that is well
// formed but has an impossible unit. Each must be refused with its own reason and leave block,
// flag, undo stack and status text untouched.
TEST_F(AppTest, ADamagedParameterFileChangesNothingAndSaysWhereAndWhy) {
  std::unique_ptr<CVeskApp> app = Start({SavedDocument("net.vsk", "P1")});
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  ParameterBlock& block = *document.GetPlayGround();
  const std::string whole = File("whole.syp");
  ASSERT_TRUE(StoreParameterFile(whole));
  const std::uintmax_t size = std::filesystem::file_size(whole);
  const std::string cut = File("cut.syp");
  std::filesystem::copy_file(whole, cut);
  std::filesystem::resize_file(cut, size / 2);
  const std::string text = File("text.syp");
  std::ofstream(text) << "not a parameter file\n";
  const std::string unknownUnit = File("unit.syp");
  // The bad unit is put into the open document only to have it stored, then taken back. The copy
  // and the undo count are taken after that, so they describe the clean starting state.
  block.lengthUnit = 7;
  ASSERT_TRUE(StoreParameterFile(unknownUnit));
  block.lengthUnit = 0;
  document.SetModifiedFlag(false);
  const ParameterBlock before = block;
  const std::size_t undoSteps = document.GetUndoStack().GetCount();

  const struct {
    std::string file;
    std::regex says;
  } cases[] = {
      {cut, std::regex("the file is damaged at byte ([0-9]+) \\(unexpected end of the archive\\)")},
      {text, std::regex("the file is damaged at byte 0 \\(not a file this program wrote\\)")},
      {unknownUnit, std::regex("its length unit \\(code 7\\) is none of m, mm, feet and inches")},
  };
  for (const auto& c : cases) {
    // Emptied before each load, so an empty text afterwards means that the refused load announced
    // no success.
    app->GetMainFrame()->ShowStatusMessage("");
    ui.expectFileDialog(c.file);
    ui.expectMessageBox(IDOK);
    // True although the load fails: the command did run, and the failure is told by the message
    // box alone.
    ASSERT_TRUE(app->GetMainFrame()->Router().Execute(loadParameterFile));
    const std::string& message = ui.messageBoxes().back().text;
    const std::string start = "System parameters could not be loaded from '" + c.file + "': ";
    const std::string end = ". Nothing was changed.";
    ASSERT_TRUE(message.starts_with(start) && message.ends_with(end)) << message;
    std::smatch found;
    // What is left between the fixed start and end is the reason itself. It is kept in a named
    // string because `found` refers into it.
    const std::string detail = message.substr(start.size(), message.size() - start.size() - end.size());
    EXPECT_TRUE(std::regex_match(detail, found, c.says)) << message;
    // Only this file's pattern captures a byte position. The damage cannot lie beyond the end of
    // the cut file: of 1000 bytes 500 remain, so the position is at most 500.
    if (c.file == cut) {
      EXPECT_LE(std::stoul(found[1]), size / 2) << message;
    }
    // Compares the parameter part only; whatever else the document's block holds is left out.
    EXPECT_TRUE(static_cast<const ParameterBlock&>(block) == before) << c.file;
    EXPECT_FALSE(document.IsModified()) << c.file;
    EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps) << c.file;
    EXPECT_EQ(StatusText(*app), "") << c.file;
  }
  const std::string unwritable = File("no such folder/p.syp");
  ui.expectMessageBox(IDOK);
  EXPECT_FALSE(StoreParameterFile(unwritable));
  EXPECT_EQ(StatusText(*app), "");
  EXPECT_EQ(ui.messageBoxes().back().text,
            "System parameters could not be stored: '" + unwritable +
                "' cannot be written: the folder does not exist.");
  Quit(app);
}

TEST_F(AppTest, AParameterFileStoredWithADocumentOpenLoadsAtTheNextStart) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  app->GetDocTemplate().Documents().at(0)->GetPlayGround()->lengthUnit = 3;
  // An empty name stands for the default parameter file, the one read at the next start.
  ASSERT_TRUE(StoreParameterFile(""));
  EXPECT_EQ(StatusText(*app), "System parameters stored to '" + DefaultParameterFileName() + "'");
  Quit(app);
  // Storing the document's unit did not touch the global block, so the 3 found after the restart
  // must come from the file.
  EXPECT_EQ(GlobalDefaultParameterBlock().lengthUnit, 0);

  app = Start({});
  EXPECT_EQ(GlobalDefaultParameterBlock().lengthUnit, 3);
  EXPECT_EQ(StatusText(*app), "System parameters loaded from '" + DefaultParameterFileName() + "'");
  Quit(app);
}

// File > Store and Load Parameter File in Qt's own file dialog, with a
// document saved in the test's folder open.
class ParameterFileDialogTest : public AppTest {
protected:
  // Types the name into the next file dialog and presses Return; what the
  // dialog showed first goes to `shown`.
  struct Shown {
    QString title;
    // Canonical, with symbolic links resolved, so that it can be compared with the test folder's
    // path treated in the same way.
    QString folder;
    QString name;
  };
  static void TypeIntoTheFileDialog(const QString& typed, Shown& shown) {
    // Has to be called before the command that opens the dialog. The typed text is copied into the
    // script, but `shown` is a reference and must still exist when the dialog appears.
    WhenShown<QFileDialog>([typed, &shown](QFileDialog& dialog) {
      auto* name = dialog.findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      // Read before the field is cleared, as the name proposed by the program is what the tests
      // compare.
      shown = {dialog.windowTitle(), dialog.directory().canonicalPath(), name->text()};
      name->clear();
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
      // A name the dialog does not take leaves it open: the case fails, not waits.
      if (dialog.isVisible()) dialog.reject();
    });
  }

  // Declared before the scope that installs it, so it is destroyed after that scope has ended.
  // While the scope lasts, real Qt dialogs replace the scripted ones.
  ui::QtUiService qtDialogs;
  ui::ServiceScope qtScope{qtDialogs};
};

TEST_F(ParameterFileDialogTest, StoreAndLoadStartBesideTheDocumentAndSayWhatTheyDo) {
  std::unique_ptr<CVeskApp> app = Start({SavedDocument("net.vsk", "P1")});
  CMainFrame& frame = *app->GetMainFrame();
  const QString documentFolder = QDir(folder.path()).canonicalPath();

  Shown shown;
  TypeIntoTheFileDialog("params1", shown);
  MenuCommand(frame, "&File", storeParameterFile)->trigger();
  EXPECT_EQ(shown.title.toStdString(), "Store Parameter File");
  EXPECT_EQ(shown.folder, documentFolder);
  // The proposal is the document's own name with the extension exchanged: net.vsk gives net.syp.
  EXPECT_EQ(shown.name.toStdString(), "net.syp");
  const std::string stored = File("params1.syp");
  EXPECT_TRUE(std::filesystem::exists(stored)) << "the extension added to the typed name";
  // A name was chosen, so the default file must not have been written as well.
  EXPECT_FALSE(std::filesystem::exists(DefaultParameterFileName()));

  TypeIntoTheFileDialog("params1.syp", shown);
  MenuCommand(frame, "&File", loadParameterFile)->trigger();
  EXPECT_EQ(shown.title.toStdString(), "Load Parameter File");
  EXPECT_EQ(shown.folder, documentFolder);
  EXPECT_EQ(StatusText(*app), "System parameters loaded from '" + stored + "'");
  app->GetDocTemplate().Documents().at(0)->SetModifiedFlag(false);
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
