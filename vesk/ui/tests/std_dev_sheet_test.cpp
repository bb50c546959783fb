// The standard-deviation child sheet: its tabs per component kind, the kind
// a tab gives the model, and the edits it reports.
#include <string>
#include <vector>

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "vesk/model/items/Measurement.h"
#include "vesk/model/items/StdDevModel.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/properties/StdDevTabbedPage.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"

namespace vesk {
namespace {

std::vector<std::string> TabTexts(const StdDevTabbedSheet& sheet) {
  std::vector<std::string> texts;
  for (int i = 0; i < sheet.count(); ++i) texts.push_back(sheet.tabText(i).toStdString());
  return texts;
}

// The two deviations and the two bounds are four different numbers, so a value that lands in the
// wrong field shows up in a comparison.
StdDevModel RampModel() {
  StdDevModel model;
  model.kind = StdDevModel::kindRamp;
  model.value = 0.001;
  model.highValue = 0.003;
  model.SetBounds(10.0, 100.0);
  return model;
}

// The component kind decides which tabs exist, and the model's kind which of them opens. A model
// whose kind has no tab here opens on the first.
TEST(StdDevSheet, TheComponentKindChoosesTheTabsAndTheModelsKindTheCurrentOne) {
  StdDevModel weights;
  weights.kind = StdDevModel::kindWeights;
  StdDevModel ramp = RampModel();
  StdDevModel inverse;
  inverse.kind = StdDevModel::kindInverse;
  StdDevModel fixed;
  const struct {
    int componentKind;
    StdDevModel* model;
    std::vector<std::string> tabs;
    int current;
  } cases[] = {
      {Measurement::kindDistance, &ramp, {"Fixed", "Ramp", "Function"}, 1},
      {Measurement::kindHorizontalAngle, &inverse, {"Fixed", "Ramp", "Function"}, 2},
      {Measurement::kindVerticalAngle, &fixed, {"Fixed", "Ramp", "Function"}, 0},
      {Measurement::kindHeightDifference, &fixed, {"Fixed"}, 0},
      // A ramp read from a file for a height difference keeps its kind.
      {Measurement::kindHeightDifference, &ramp, {"Fixed"}, 0},
      {-1, &weights, {"Weights"}, 0},
  };
  for (const auto& c : cases) {
    const StdDevModel before = *c.model;
    StdDevTabbedSheet sheet(c.componentKind, c.model);
    EXPECT_EQ(TabTexts(sheet), c.tabs) << c.componentKind;
    EXPECT_EQ(sheet.currentIndex(), c.current) << c.componentKind;
    // Writing back without an edit must leave the model equal. This matters most for the ramp
    // under a height difference, where the Fixed tab is current but was never chosen.
    sheet.FromSheet();
    EXPECT_EQ(*c.model, before) << "opening changes nothing";
  }
  // The function of a distance has a factor, that of an angle only a constant.
  StdDevTabbedSheet distance(Measurement::kindDistance, &fixed);
  EXPECT_NE(distance.Page(2)->Edit(StdDevTabbedPage::editSlope), nullptr);
  StdDevTabbedSheet angle(Measurement::kindHorizontalAngle, &fixed);
  EXPECT_EQ(angle.Page(2)->Edit(StdDevTabbedPage::editSlope), nullptr);
  EXPECT_NE(angle.Page(2)->Edit(StdDevTabbedPage::editConstant), nullptr);
  // Without a model there is nothing to edit, and the sheet has no tabs at all.
  StdDevTabbedSheet none(Measurement::kindDistance, nullptr);
  EXPECT_EQ(none.count(), 0);
}

TEST(StdDevSheet, ATabGivesTheModelItsKindAtOnceAndFixedKeepsTheBounds) {
  StdDevModel model = RampModel();
  // Fixed in kind but still carrying the ramp's bounds and high value, which the tab changes below
  // must not wipe out.
  model.kind = StdDevModel::kindFixed;
  int edits = 0;
  StdDevTabbedSheet sheet(Measurement::kindDistance, &model);
  sheet.SetEditedHandler([&] { ++edits; });
  // Choosing a tab counts as an edit without any typing. The model itself changes only in
  // FromSheet.
  sheet.setCurrentIndex(1);
  EXPECT_EQ(edits, 1);
  sheet.FromSheet();
  EXPECT_EQ(model.kind, StdDevModel::kindRamp);
  sheet.setCurrentIndex(2);
  sheet.FromSheet();
  // The Function tab stands for two kinds: linear for a distance, inverse for an angle.
  EXPECT_EQ(model.kind, StdDevModel::kindLinear);
  sheet.setCurrentIndex(0);
  sheet.FromSheet();
  EXPECT_EQ(model.kind, StdDevModel::kindFixed);
  EXPECT_DOUBLE_EQ(model.lowBound, 10.0);
  EXPECT_DOUBLE_EQ(model.highBound, 100.0);
  EXPECT_DOUBLE_EQ(model.highValue, 0.003);
  // Three tab changes give three reports, and FromSheet adds none.
  EXPECT_EQ(edits, 3);

  // The angle function gives the inverse kind.
  StdDevTabbedSheet angle(Measurement::kindVerticalAngle, &model);
  angle.setCurrentIndex(2);
  angle.FromSheet();
  EXPECT_EQ(model.kind, StdDevModel::kindInverse);
}

TEST(StdDevSheet, TypingReportsTheEditWithTheCopyHoldingItAndNoNumberIsNotTaken) {
  StdDevModel model;
  model.SetFixed(0.0005);
  StdDevTabbedSheet sheet(Measurement::kindHorizontalAngle, &model);
  std::vector<double> reported;
  // The handler reads the copy while it is being called, so the sheet must update the copy before
  // it reports.
  sheet.SetEditedHandler([&] { reported.push_back(sheet.Copy().value); });
  QLineEdit* edit = sheet.Page(0)->Edit(StdDevTabbedPage::editFixedValue);
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->text(), "0.0005");
  edit->clear();
  QTest::keyClicks(edit, "0.002");
  // Half-typed numbers may be reported on the way, so only the last report is compared.
  ASSERT_FALSE(reported.empty());
  EXPECT_DOUBLE_EQ(reported.back(), 0.002);
  EXPECT_DOUBLE_EQ(model.value, 0.0005) << "the model waits for FromSheet";
  // The edit now holds "0.002x", which is no number. The copy keeps the last good value, and
  // FromSheet writes that one.
  QTest::keyClicks(edit, "x");
  EXPECT_DOUBLE_EQ(sheet.Copy().value, 0.002);
  sheet.FromSheet();
  EXPECT_DOUBLE_EQ(model.value, 0.002);
}

TEST(StdDevSheet, TheCopyHoldsWhatTheTabsShowAndANewModelTakesTheEditsBackFirst) {
  StdDevModel first;
  first.SetFixed(0.00123456789);
  StdDevTabbedSheet sheet(Measurement::kindDistance, &first);
  // The copy is read from the displayed text, which is rounded to six decimals: 0.00123456789
  // becomes 0.001235.
  EXPECT_DOUBLE_EQ(sheet.Copy().value, 0.001235);
  // Copy returns a reference, so this changes the sheet's own copy as an edit would.
  sheet.Copy().value = 0.004;
  StdDevModel second = RampModel();
  // The sheet writes its copy into the old model before it takes the new one, so the old model
  // must still be alive here.
  sheet.SetModel(Measurement::kindDistance, &second);
  EXPECT_DOUBLE_EQ(first.value, 0.004);
  EXPECT_EQ(sheet.currentIndex(), 1);
  EXPECT_DOUBLE_EQ(sheet.Copy().highBound, 100.0);
}

TEST(StdDevSheet, TheRampTableReadsAllFourCellsOrNone) {
  StdDevModel model = RampModel();
  StdDevTabbedSheet sheet(Measurement::kindDistance, &model);
  sheet.show();
  int edits = 0;
  sheet.SetEditedHandler([&] { ++edits; });
  StdDevTabbedPage& ramp = *sheet.Page(1);
  GridCtrl& grid = *ramp.Grid();
  // Moves the grid's current cell and returns its text. The loop below calls it for the move
  // alone.
  const auto cell = [&](int row, int column) {
    grid.SetRow(row);
    grid.SetCol(column);
    return grid.Text();
  };
  // Row 1 holds the deviations and row 2 the bounds, each text padded with blanks to 15
  // characters.
  EXPECT_EQ(cell(1, 1), "0.001000       ");
  EXPECT_EQ(cell(2, 2), "100.000000     ");
  // Each case types into one cell as the cell editor would, then reads the table.
  const struct {
    int row;
    int column;
    const char* typed;
    bool taken;
  } cases[] = {{2, 2, "250", true}, {1, 2, "12abc", false}};
  // The order matters: the good bound is taken first, and the bad cell after it must not disturb
  // that bound.
  for (const auto& c : cases) {
    cell(c.row, c.column);
    grid.SetText(c.typed);
    EXPECT_EQ(ramp.ReadRamp(), c.taken) << c.typed;
  }
  EXPECT_EQ(edits, 1) << "only the table that was taken is reported";
  // The refused table changed nothing: the bound is still the 250 taken before, and the high value
  // is still 0.003 rather than 12.
  EXPECT_DOUBLE_EQ(sheet.Copy().highBound, 250.0);
  EXPECT_DOUBLE_EQ(sheet.Copy().highValue, 0.003);
  // Refusing also puts the copy's value back into the cell, so "12abc" does not stay on show.
  EXPECT_EQ(cell(1, 2), "0.003000       ") << "the table shows the copy again";
  sheet.FromSheet();
  EXPECT_DOUBLE_EQ(model.highBound, 250.0);
  EXPECT_DOUBLE_EQ(model.highValue, 0.003);
}

}  // namespace
}  // namespace vesk
