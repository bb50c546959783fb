/*
 * Checks reading strings and raw data by id from the default resource module, and message boxes
 * answered by a script. The fixture installs the module for a test and removes it afterwards,
 * which the test without a module relies on.
 */
#include <gtest/gtest.h>

#include "shared/util_resource.h"
#include "test_support.h"
#include "ui/ScriptedUiService.h"

namespace {

using Resources = WithTestResources;

TEST_F(Resources, StringsAndRawData) {
  EXPECT_EQ("Height Difference", LoadResString(140));
  // An id missing from the table gives an empty string, not an error.
  EXPECT_EQ("", LoadResString(141));
  BSTR text = LoadResBstr(134);
  EXPECT_EQ(u"Point", com::view(text));
  SysFreeString(text);

  CStdString data("untouched");
  EXPECT_TRUE(LoadRcData(10015, data));
  EXPECT_EQ("key = value\n", data);
  // Reset so that the last check shows that neither failing load wrote to it.
  data = "untouched";
  EXPECT_FALSE(LoadRcData(10016, data));  // listed, but no such file embedded
  EXPECT_FALSE(LoadRcData(4, data));
  EXPECT_EQ("untouched", data);
}

// No fixture here, so no default module is set.
TEST(ResourcesWithoutModule, LoadNothing) {
  CStdString data("untouched");
  EXPECT_FALSE(LoadRcData(10015, data));
  EXPECT_EQ("untouched", data);
  EXPECT_EQ("", LoadResString(133));
}

TEST(MessageBoxes, GoThroughTheUiService) {
  ui::ScriptedUiService scripted;
  ui::ServiceScope scope(scripted);
  scripted.expectMessageBox(IDNO);
  EXPECT_EQ(IDNO, MessageBoxStr("File does not exist !", "net.inp", MB_YESNO | MB_ICONQUESTION));
  ASSERT_EQ(1u, scripted.messageBoxes().size());
  EXPECT_EQ("File does not exist !", scripted.messageBoxes()[0].text);
  EXPECT_EQ("net.inp", scripted.messageBoxes()[0].caption);
  // The button and icon flags reach the service combined, as they were passed.
  EXPECT_EQ(MB_YESNO | MB_ICONQUESTION, scripted.messageBoxes()[0].type);
}

}  // namespace
