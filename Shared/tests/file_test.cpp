/*
 * Checks the file dialog helpers against scripted dialogs: splitting a filter string, asking for a
 * file, and resolving a name to a full path with a dialog as the fallback. Answers are queued with
 * expectFileDialog before the call that uses them, and the requests are read back from
 * fileDialogs() in call order. The process works inside a folder of the test's own, so relative
 * names resolve there.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "shared/atlwfile.h"
#include "shared/util_dialog.h"
#include "shared/util_path.h"
#include "test_support.h"
#include "ui/ScriptedUiService.h"

namespace fs = std::filesystem;

namespace {

// Runs in a temporary current folder, with file dialogs scripted.
class Files : public InTempFolder {
protected:
  void SetUp() override {
    // The base creates root, so it has to run before root can become the current folder.
    InTempFolder::SetUp();
    previous = fs::current_path();
    fs::current_path(root);
  }
  void TearDown() override {
    // Leave the folder before the base deletes it; otherwise the process would be left in a folder
    // that no longer exists.
    fs::current_path(previous);
    InTempFolder::TearDown();
  }
  fs::path previous;
  ui::ScriptedUiService dialogs;
  // Declared after dialogs, so it is destroyed first and refers to a live service for its whole
  // life.
  ui::ServiceScope scope{dialogs};
};

TEST_F(Files, FilterPairsBecomeTheTypeList) {
  EXPECT_EQ((std::vector<ui::FileFilter>{{"DAT Files (*.dat)", "*.dat"}, {"All (*.*)", "*.*"}}),
            ParseFileFilter("DAT Files (*.dat)|*.dat|All (*.*)|*.*||"));
  // The closing "||" is optional, and an empty label, as in "|ignored" below, gives no entry.
  EXPECT_EQ((std::vector<ui::FileFilter>{{"Input", "*.inp"}}), ParseFileFilter("Input|*.inp"));
  EXPECT_TRUE(ParseFileFilter("").empty());
  EXPECT_TRUE(ParseFileFilter("|ignored").empty());
}

TEST_F(Files, ChooseFileAsksTheUiService) {
  // One path and one cancel, used up in this order; the cancel comes back as an empty string.
  dialogs.expectFileDialog("/data/net.dat");
  dialogs.expectFileDialog(std::nullopt);
  EXPECT_EQ("/data/net.dat", ChooseFile("net.dat", true, "DAT (*.dat)|*.dat|All|*.*||", "/data"));
  EXPECT_EQ("", ChooseFile("", false, "", {}, true));
  ASSERT_EQ(2u, dialogs.fileDialogs().size());
  const ui::FileDialogRequest& open = dialogs.fileDialogs()[0];
  EXPECT_EQ(ui::FileDialogMode::Open, open.mode);
  EXPECT_EQ("net.dat", open.initialName);
  EXPECT_EQ("/data", open.initialFolder);
  EXPECT_EQ(2u, open.filters.size());
  EXPECT_TRUE(open.fileMustExist);
  EXPECT_TRUE(open.confirmOverwrite);
  EXPECT_EQ(ui::FileDialogMode::Save, dialogs.fileDialogs()[1].mode);
  EXPECT_FALSE(dialogs.fileDialogs()[1].fileMustExist);
}

TEST_F(Files, FullPathAsksOnlyWhenTheNameDoesNotServe) {
  // The temporary stream closes at the end of the statement, so net.inp exists on disk before
  // FullPath looks for it.
  std::ofstream("net.inp").put('x');
  // Read back from the system instead of taken from root, because the two differ when the
  // temporary folder is reached through a symbolic link.
  const std::string here = fs::current_path().string();
  // Reading an existing file, or writing a new one: no dialog.
  EXPECT_EQ(here + "/net.inp", FullPath("net.inp", 1, ""));
  EXPECT_EQ(here + "/new.inp", FullPath("new.inp", 0, ""));
  EXPECT_EQ("/elsewhere/a.*", FullPath("/elsewhere/a.*", 0, ""));
  EXPECT_TRUE(dialogs.fileDialogs().empty());

  dialogs.expectFileDialog(here + "/chosen.inp");  // writing over an existing file
  EXPECT_EQ(here + "/chosen.inp", FullPath("net.inp", 0, "Input|*.inp"));
  dialogs.expectFileDialog(std::nullopt);  // reading a missing file, cancelled
  EXPECT_EQ("", FullPath("gone.inp", 1, ""));
  dialogs.expectFileDialog(std::nullopt);  // no file part
  EXPECT_EQ("", FullPath("readme", 1, ""));
  dialogs.expectFileDialog(std::nullopt);  // a negative mode always asks
  EXPECT_EQ("", FullPath("net.inp", -1, ""));

  ASSERT_EQ(4u, dialogs.fileDialogs().size());
  EXPECT_EQ(ui::FileDialogMode::Save, dialogs.fileDialogs()[0].mode);
  EXPECT_EQ("net.inp", dialogs.fileDialogs()[0].initialName);
  EXPECT_EQ(here, dialogs.fileDialogs()[0].initialFolder);
  EXPECT_EQ(ui::FileDialogMode::Open, dialogs.fileDialogs()[1].mode);
  // "readme" is not offered as the initial name, unlike "net.inp" in the first request.
  EXPECT_EQ("", dialogs.fileDialogs()[2].initialName);

  // The BSTR form returns a string the caller has to free, besides the two arguments.
  BSTR name = com::allocBstr(std::string_view("net.inp"));
  BSTR filter = com::allocBstr(std::string_view(""));
  BSTR full = FullPath(name, 1, filter);
  EXPECT_EQ(here + "/net.inp", com::toUtf8(full));
  SysFreeString(full);
  SysFreeString(filter);
  SysFreeString(name);
}

}  // namespace
