/*
 * Drives the name conflict dialog through its widgets and then reads the shared record behind
 * Conflicts(), which outlives the dialog. A ConflictDialog state must pass OnInitDialog before the
 * window is built on it. As the record is global, the fixture clears it before and after a test.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

#include "vesk/model/network/NameConflicts.h"
#include "vesk/ui/ConflictResolutionDialog.h"

namespace vesk {
namespace {

class ConflictResolutionDialogTest : public ::testing::Test {
 protected:
  ConflictResolutionDialogTest() {
    ClearObservationRegistries();
    Conflicts().lastChoice = choiceChangePrefix;
    Conflicts().lastApplyAll = 0;
  }
  ~ConflictResolutionDialogTest() override { ClearObservationRegistries(); }
};

TEST_F(ConflictResolutionDialogTest, ThePrefixEditDrivesTheChoiceAndTheApplyButtons) {
  ConflictDialog state("P5");
  ASSERT_TRUE(state.OnInitDialog());
  ConflictResolutionDialog dialog(state);
  EXPECT_TRUE(dialog.ChoiceButton(choiceAppendNumber)->isChecked());
  EXPECT_EQ(dialog.PrefixEdit()->text(), "P");

  // Emptying the edit counts as an edit, so it selects choiceChangePrefix by itself. That choice
  // needs a prefix, hence both apply buttons go off.
  dialog.PrefixEdit()->clear();
  EXPECT_TRUE(dialog.ChoiceButton(choiceChangePrefix)->isChecked());
  EXPECT_FALSE(dialog.ApplyButton()->isEnabled());
  EXPECT_FALSE(dialog.ApplyToAllButton()->isEnabled());

  dialog.ChoiceButton(choiceDrop)->click();
  EXPECT_TRUE(dialog.ApplyButton()->isEnabled());
  dialog.ChoiceButton(choiceChangePrefix)->click();
  EXPECT_FALSE(dialog.ApplyButton()->isEnabled()) << "still no prefix";

  // Eight letters are cut to six, and the shortened text is what gets stored below.
  dialog.PrefixEdit()->setText("ABCDEFGH");
  EXPECT_EQ(dialog.PrefixEdit()->text(), "ABCDEF");
  EXPECT_TRUE(dialog.ApplyToAllButton()->isEnabled());
  dialog.ApplyToAllButton()->click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The record is keyed by the old prefix "P", not by the whole name "P5".
  const ConflictChoice& stored = Conflicts().conflictChoices.at("P");
  EXPECT_EQ(stored.choice, choiceChangePrefix);
  EXPECT_EQ(stored.applyAll, 1);
  EXPECT_EQ(stored.newPrefix, "ABCDEF");
}

TEST_F(ConflictResolutionDialogTest, CancelForgetsTheLastChoice) {
  ConflictDialog state("Q1");
  ASSERT_TRUE(state.OnInitDialog());
  ConflictResolutionDialog dialog(state);
  dialog.ChoiceButton(choiceDrop)->click();
  dialog.reject();
  EXPECT_EQ(dialog.result(), QDialog::Rejected);
  EXPECT_EQ(Conflicts().lastChoice, 0);
  EXPECT_TRUE(Conflicts().conflictChoices.empty());
}

}  // namespace
}  // namespace vesk
