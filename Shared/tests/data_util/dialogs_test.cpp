/*
 * Drives the item chooser and the progress dialog against a scripted UI service, which supplies
 * the user's answers and records what was shown. A test installs the service with a ServiceScope,
 * queues the answer if one is needed, runs the dialog and then reads the recorded calls. The last
 * test checks that the list viewer reports its absence by exception.
 */
#include <gtest/gtest.h>

#include "DataLayerTesting.h"
#include "com/error.h"
#include "data_util/BrevicList.h"
#include "data_util/BrevicObjects.h"
#include "data_util/ChooseItemDialog.h"
#include "data_util/ProgressDialog.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"

namespace {

using Kind = ui::ScriptedUiService::ProgressEvent::Kind;

struct ChooseItemCase {
  std::optional<std::size_t> answer;
  int result;
  ItemChoices after;
};

// The choices are given as b, a, c with a and c flagged. The dialog must list a, b, c and
// preselect index 2, the last flagged one. Afterwards just the picked item is flagged; on cancel
// the flags that came in are cleared too.
TEST(ChooseItemDialog, ListsInMapOrderSelectsTheLastFlagAndMarksThePick) {
  const ChooseItemCase cases[] = {
      {std::nullopt, IDCANCEL, {{"a", 0}, {"b", 0}, {"c", 0}}},
      {0, IDOK, {{"a", 1}, {"b", 0}, {"c", 0}}},
      {2, IDOK, {{"a", 0}, {"b", 0}, {"c", 1}}},
  };
  for (const ChooseItemCase& c : cases) {
    ui::ScriptedUiService scripted;
    ui::ServiceScope scope(scripted);
    scripted.expectChoice(c.answer);
    ItemChoices choices{{"b", 0}, {"a", 1}, {"c", 1}};
    EXPECT_EQ(c.result, ChooseItemDialog(choices, "Storage").DoModal());
    EXPECT_EQ(c.after, choices);
    ASSERT_EQ(1u, scripted.choices().size());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), scripted.choices()[0].names);
    EXPECT_EQ(2u, scripted.choices()[0].selected);
    EXPECT_EQ("Storage", scripted.choices()[0].caption);
  }
}

// No answer is queued, and the result is the same as for a cancelled dialog.
TEST(ChooseItemDialog, NothingToPickOpensNoDialog) {
  ui::ScriptedUiService scripted;
  ui::ServiceScope scope(scripted);
  ItemChoices none;
  EXPECT_EQ(IDCANCEL, ChooseItemDialog(none, "").DoModal());
  EXPECT_TRUE(scripted.choices().empty());
}

TEST(ProgressDialog, StartsAtZeroOfAHundredWithBothLines) {
  ui::ScriptedUiService scripted;
  ui::ServiceScope scope(scripted);
  ProgressDialog dialog("Importing: 'a.dat'", "Scanning...", "");
  EXPECT_FALSE(dialog.IsCreated());
  dialog.SetPosition(40);  // nothing shown yet
  ASSERT_TRUE(dialog.Create());
  dialog.SetDescription(2, "line 3");
  dialog.SetPosition(250);
  EXPECT_FALSE(dialog.Cancelled());
  dialog.Destroy();
  const auto& events = scripted.progress();
  // Create sends the first four events: Begin, two text lines, of which the second is empty here,
  // and the value 0. The SetPosition call made before Create leaves no event.
  ASSERT_EQ(7u, events.size());
  EXPECT_EQ(Kind::Begin, events[0].kind);
  EXPECT_EQ(100, events[0].number);
  EXPECT_EQ("Importing: 'a.dat'", events[0].text);
  EXPECT_EQ("Scanning...", events[1].text);
  EXPECT_EQ(Kind::Value, events[3].kind);
  EXPECT_EQ(0, events[3].number);
  EXPECT_EQ(Kind::Detail, events[4].kind);
  EXPECT_EQ("line 3", events[4].text);
  // The position 250 is limited to the range's end, 100.
  EXPECT_EQ(100, events[5].number);
  EXPECT_EQ(Kind::End, events[6].kind);
}

// Runs once without and once with Shift, since the dialog must keep the key state of the moment of
// cancelling for callers that ask later.
TEST(ProgressDialog, RecordsWhetherShiftWasHeldAtCancel) {
  for (bool withShift : {false, true}) {
    ui::ScriptedUiService scripted;
    ui::ServiceScope scope(scripted);
    ProgressDialog dialog("Exporting", "", "");
    ASSERT_TRUE(dialog.Create());
    scripted.cancelProgress(withShift);
    EXPECT_TRUE(dialog.Cancelled());
    EXPECT_EQ(withShift, dialog.ShiftAtCancel());
  }
}

class ShowBrevicListTest : public data_util::testing::WithBrevicModule {};

// The object passed is a valid one, so the exception stems from the viewer and not from the
// argument.
TEST_F(ShowBrevicListTest, FailsCleanlyWhileNoViewerIsServed) {
  EXPECT_THROW(ShowBrevicList("Items", CreateBrevic().get()), com::ComError);
}

}  // namespace
