#include <QLabel>
#include <filesystem>
#include <fstream>

#include "AppTesting.h"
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
  EXPECT_EQ(request.initialName, DefaultParameterFileName());
  EXPECT_TRUE(request.fileMustExist);
  ASSERT_EQ(request.filters.size(), 1u);
  EXPECT_EQ(request.filters[0].patterns, "*.syp");
  EXPECT_EQ(StatusText(*app), "System parameters loaded from '" + file + "'");

  ASSERT_TRUE(app->GetMainFrame()->Router().Execute(fileNew));
  const PlayGround& frame = *app->GetDocTemplate().Documents().at(0)->GetPlayGround();
  EXPECT_EQ(frame.lengthUnit, 2);
  EXPECT_EQ(frame.project, "Dam");
  Quit(app);
}

TEST_F(AppTest, AParameterFileThatCannotBeReadOrWrittenChangesNothingAndIsReported) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  const ParameterBlock before = *document.GetPlayGround();
  const std::string whole = File("whole.syp");
  ASSERT_TRUE(StoreParameterFile(whole));
  const std::uintmax_t size = std::filesystem::file_size(whole);
  // Cut short, and not a parameter file at all.
  std::filesystem::resize_file(whole, size / 2);
  const std::string text = File("text.syp");
  std::ofstream(text) << "not a parameter file\n";
  for (const std::string& file : {whole, text}) {
    app->GetMainFrame()->ShowStatusMessage("");
    ui.expectMessageBox(IDOK);
    EXPECT_FALSE(LoadParameterFile(file));
    EXPECT_TRUE(static_cast<const ParameterBlock&>(*document.GetPlayGround()) == before);
    EXPECT_EQ(StatusText(*app), "");
    EXPECT_EQ(ui.messageBoxes().back().text,
              "System parameters could not be loaded from '" + file + "'.");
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
  ASSERT_TRUE(StoreParameterFile(""));
  EXPECT_EQ(StatusText(*app), "System parameters stored to '" + DefaultParameterFileName() + "'");
  Quit(app);
  EXPECT_EQ(GlobalDefaultParameterBlock().lengthUnit, 0);

  app = Start({});
  EXPECT_EQ(GlobalDefaultParameterBlock().lengthUnit, 3);
  EXPECT_EQ(StatusText(*app), "System parameters loaded from '" + DefaultParameterFileName() + "'");
  Quit(app);
}

}  // namespace
}  // namespace vesk::test
