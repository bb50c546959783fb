/*
 * Checks the queries about the program's surroundings: modifier keys, which are read from the
 * installed UI service, the folder of the running module and the folder for templates.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "data_util/Environment.h"
#include "ui/ScriptedUiService.h"

namespace {

TEST(ModifierKeys, FollowTheUiService) {
  ui::ScriptedUiService service;
  const ui::ServiceScope scope(service);
  EXPECT_FALSE(IsShiftActive());
  EXPECT_FALSE(IsControlDown());
  service.holdModifiers(true, false);
  EXPECT_TRUE(IsShiftActive());
  EXPECT_FALSE(IsControlDown());
  // One call sets both keys, so this also releases Shift.
  service.holdModifiers(false, true);
  EXPECT_FALSE(IsShiftActive());
  EXPECT_TRUE(IsControlDown());
  // Caps Lock on stands for Shift.
  service.lockCaps(true);
  EXPECT_TRUE(IsShiftActive());
  EXPECT_TRUE(IsControlDown());
}

TEST(ModuleFolder, IsTheFolderOfThisProgram) {
  // On Linux this link leads to the running executable; canonical resolves it to the real path.
  const std::filesystem::path self = std::filesystem::canonical("/proc/self/exe");
  EXPECT_EQ(self.parent_path().string(), ModuleFolder());
}

TEST(TemplateFolder, EmptyWithoutASettingsStore) { EXPECT_EQ("", TemplateFolder()); }

// The system's temporary folder serves as a setting that surely exists. A folder that does not
// exist, no setting and an empty setting all fall back to "xml" under the module folder.
TEST(TemplateFolder, ExistingSettingWinsElseTheXmlFolderBesideTheModule) {
  const std::string existing = std::filesystem::temp_directory_path().string();
  EXPECT_EQ(existing, TemplateFolderFor(CStdString(existing), "/opt/vesk"));
  EXPECT_EQ("/opt/vesk/xml", TemplateFolderFor(CStdString("/no/such/folder"), "/opt/vesk"));
  EXPECT_EQ("/opt/vesk/xml", TemplateFolderFor(std::nullopt, "/opt/vesk"));
  EXPECT_EQ("/opt/vesk/xml", TemplateFolderFor(CStdString(""), "/opt/vesk"));
}

}  // namespace
