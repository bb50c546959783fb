// The item property sheet on selected observations and objects.
#include <memory>
#include <string>
#include <vector>

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/ScriptedUiService.h"
#include "vesk/app/settings/ParamPropSheet.h"
#include "vesk/app/sheets/VeskItemPage.h"
#include "vesk/app/sheets/VeskItemPropSheet.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk/ui/properties/StdDevTabbedPage.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"

namespace vesk::test {
namespace {

class ItemSheetTest : public ::testing::Test {
protected:
  // The last-page setting outlives the fixture, so it is reset here and again in the destructor;
  // otherwise the page one test left behind could carry over to the next. The station lies at x =
  // 0 and the points P1 to P3 at 10, 20 and 30, all with y = 1 and z = 2.
  ItemSheetTest() : current(&document) {
    SettingsSheetLastPage() = -1;
    station = Add<Station>("S1", 0.0);
    for (int i = 1; i <= 3; ++i)
      points.push_back(Add<Point>("P" + std::to_string(i), 10.0 * i));
  }
  ~ItemSheetTest() override { SettingsSheetLastPage() = -1; }

  // The document's network takes over the object; the returned pointer is a plain reference to it
  // and is good only while the document lives.
  template <class Kind>
  Object* Add(const std::string& name, double x) {
    auto object = std::make_unique<Kind>();
    object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
    object->position.SetXYZ(x, 1.0, 2.0);
    return document.GetNetwork().AddObject(std::move(object), 0);
  }
  // Every observation starts at the fixture's station, so the station has to exist before the
  // first call.
  template <class Kind>
  Observation* Observe(VeskItem* target) {
    return document.GetNetwork().AddObservation(std::make_unique<Kind>(station, target), 0);
  }
  // A distance whose imported standard deviation is in force.
  Observation* ImportedDistance(VeskItem* target, double value, double stdDev) {
    Observation* distance = Observe<Distance>(target);
    Measurement& component = *distance->GetComponent(Measurement::kindDistance);
    component.SetValue(value);
    component.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(stdDev)), false);
    // Storing the import model does not by itself complete the setup; this step puts it in force,
    // so that the source reads "import" and the value is the one passed in.
    component.RestoreImportModel();
    return distance;
  }

  // The sheet on the items, shown, its page current.
  std::unique_ptr<VeskItemPropSheet> Sheet(std::vector<VeskItem*> items, bool load) {
    // The sheet works on plain pointers into the document, so it must be destroyed before the
    // fixture. The tests keep it in a local variable for that reason.
    auto sheet = std::make_unique<VeskItemPropSheet>(std::move(items), load,
                                                     *document.GetPlayGround());
    sheet->show();
    return sheet;
  }

  // isHidden() tells whether the button itself was hidden, whatever the state of its parents. The
  // ids are tried in ascending order, so an expected list has to be ascending too.
  static std::vector<int> ShownRadios(const VeskItemPage& page) {
    std::vector<int> shown;
    for (int id : {1032, 1033, 1034, 1035, 1036, 1037, 1069, 1070})
      if (!page.Radio(id)->isHidden()) shown.push_back(id);
    return shown;
  }

  // Selecting everything first makes the typed text replace the old one. Real key events take the
  // same path as a user's input, which setText() would not. A missing field ends only this helper,
  // not the test that called it.
  static void TypeInto(QLineEdit* edit, const std::string& text) {
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromStdString(text));
  }

  // Declared before the scope that makes it current, so the scope is built on a finished document
  // and ends before the document goes.
  CVeskDoc document;
  CurrentDocumentScope current;
  Object* station = nullptr;
  std::vector<Object*> points;
};

TEST_F(ItemSheetTest, ADirectionFirstOffersItsAngleKindsUnlessTheSheetStartsBlank) {
  Observation* direction = Observe<Direction>(points[0]);
  Observation* distance = Observe<Distance>(points[1]);
  {
    // The first item decides: a direction leads, so only the two angle kinds are offered although
    // a distance is selected as well.
    auto sheet = Sheet({direction, distance}, true);
    const VeskItemPage& page = *sheet->ItemPage();
    EXPECT_EQ(ShownRadios(page), (std::vector<int>{1033, 1034}));
    EXPECT_EQ(page.CurrentRadio(), VeskItemPage::radioHorzAngle);
    EXPECT_TRUE(page.Radio(1033)->isChecked());
    EXPECT_TRUE(page.AverageCheck()->isHidden());
    EXPECT_FALSE(page.OriginalButton()->isHidden());
    ASSERT_NE(page.StdDevChild(), nullptr);
    EXPECT_EQ(page.StdDevChild()->count(), 3);
    EXPECT_EQ(page.UnitEdit()->text(), "m , gon");
    EXPECT_TRUE(sheet->windowTitle().endsWith(" - 2 observation(s)"));
  }
  // The same two items without loading: all four observation kinds are offered, the page starts on
  // distance, and its measurement uses the default model instead of anything taken from the items.
  auto blank = Sheet({direction, distance}, false);
  const VeskItemPage& page = *blank->ItemPage();
  EXPECT_EQ(ShownRadios(page), (std::vector<int>{1032, 1033, 1034, 1035}));
  EXPECT_EQ(page.CurrentRadio(), VeskItemPage::radioDistance);
  EXPECT_TRUE(page.PageMeasurement(1032).UsesDefaultModel());
}

TEST_F(ItemSheetTest, ApplyingGivesEveryObservationTheSettingAndKeepsValuesAndImports) {
  // Three different values, so an import that was overwritten by a neighbour's would show.
  const double stdDevs[] = {0.01, 0.02, 0.03};
  std::vector<VeskItem*> items;
  for (int i = 0; i < 3; ++i)
    items.push_back(ImportedDistance(points[static_cast<std::size_t>(i)], 10.0 * (i + 1), stdDevs[i]));
  // Looks the measurement up on every call and keeps no reference, so the checks after OK and
  // after the undo read what the observation holds then. The cast holds because every item was
  // created as an observation.
  const auto component = [&](int i) -> Measurement& {
    return *static_cast<Observation*>(items[static_cast<std::size_t>(i)])->GetComponent(1);
  };

  // Opened before the sheet applies anything and closed after OK, so the changes to all three
  // observations go into the single step that one undo takes back.
  document.BeginAction();
  auto sheet = Sheet(items, true);
  VeskItemPage& page = *sheet->ItemPage();
  StdDevTabbedSheet* child = page.StdDevChild();
  ASSERT_NE(child, nullptr);
  EXPECT_DOUBLE_EQ(child->Copy().value, 0.01) << "the first observation's import";
  EXPECT_TRUE(page.DefaultButton()->isEnabled());
  // The import is already in force, so there is nothing to go back to; typing a value makes the
  // setting manual and enables the button.
  EXPECT_FALSE(page.OriginalButton()->isEnabled());
  TypeInto(child->Page(0)->Edit(StdDevTabbedPage::editFixedValue), "0.005");
  EXPECT_TRUE(page.OriginalButton()->isEnabled());
  // The page's own measurement changes while typing; the observations get the setting with OK.
  EXPECT_TRUE(page.PageMeasurement(1032).IsManual());
  sheet->OkButton()->click();
  document.EndAction(false, false);

  // Only the setting in force is shared. The distances stay 10, 20 and 30, and the imports stay
  // 0.01, 0.02 and 0.03 beneath the manual 0.005.
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(component(i).GetValue(), 10.0 * (i + 1)) << i;
    EXPECT_EQ(component(i).GetStdDevSource(&document), "manual") << i;
    EXPECT_DOUBLE_EQ(component(i).GetStdDev(nullptr, &document), 0.005) << i;
    ASSERT_TRUE(component(i).HasImportModel()) << i;
    EXPECT_DOUBLE_EQ(component(i).GetImportModel()->value, stdDevs[i]) << i;
  }
  // "original std. dev." later brings back each one's own import.
  component(2).RestoreImportModel();
  EXPECT_DOUBLE_EQ(component(2).GetStdDev(nullptr, &document), 0.03);
  // Puts the third observation back to what the sheet gave it, so the undo has to bring all three
  // from 0.005 to their own imports.
  component(2).SetStdDevModel(FixedStdDevModel(0.005));

  // The change is one undoable step.
  document.OnEditUndo();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(component(i).GetStdDevSource(&document), "import") << i;
    EXPECT_DOUBLE_EQ(component(i).GetStdDev(nullptr, &document), stdDevs[i]) << i;
  }
}

TEST_F(ItemSheetTest, OriginalAndDefaultButtonsSwitchTheSettingForEveryObservation) {
  // Covers three starting points: an import in force, an import that a manual model covers, and no
  // import at all.
  std::vector<VeskItem*> items = {ImportedDistance(points[0], 10.0, 0.01),
                                  ImportedDistance(points[1], 20.0, 0.02),
                                  Observe<Distance>(points[2])};
  const auto component = [&](std::size_t i) -> Measurement& {
    return *static_cast<Observation*>(items[i])->GetComponent(1);
  };
  // Now 0.5 is in force and the import of 0.02 lies beneath it.
  component(1).SetStdDevModel(FixedStdDevModel(0.5));
  {
    auto sheet = Sheet(items, true);
    VeskItemPage& page = *sheet->ItemPage();
    // The first observation's import is in force, which leaves the button for the original
    // disabled; typing another value enables it. The click then has to discard 0.7 and show 0.01
    // again.
    TypeInto(page.StdDevChild()->Page(0)->Edit(StdDevTabbedPage::editFixedValue), "0.7");
    page.OriginalButton()->click();
    EXPECT_FALSE(page.OriginalButton()->isEnabled());
    EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, 0.01);
    sheet->OkButton()->click();
  }
  // Each takes its own import where it has one.
  EXPECT_DOUBLE_EQ(component(0).GetStdDev(nullptr, &document), 0.01);
  EXPECT_EQ(component(1).GetStdDevSource(&document), "import");
  EXPECT_DOUBLE_EQ(component(1).GetStdDev(nullptr, &document), 0.02);
  // The third has no import of its own, so it gets the 0.01 the page shows, which comes from the
  // first observation.
  EXPECT_DOUBLE_EQ(component(2).GetStdDev(nullptr, &document), 0.01);

  auto sheet = Sheet(items, true);
  VeskItemPage& page = *sheet->ItemPage();
  page.DefaultButton()->click();
  EXPECT_FALSE(page.DefaultButton()->isEnabled());
  EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, document.GetPlayGround()->stdDevDistance.value);
  sheet->OkButton()->click();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_TRUE(component(i).UsesDefaultModel()) << i;
    // Going to the default keeps the imports of the first two. The third took over 0.01 as a
    // setting earlier, but that did not give it an import.
    EXPECT_EQ(component(i).HasImportModel(), i < 2) << i;
  }
}

TEST_F(ItemSheetTest, LevellingAStationFixesItsTiltAxesOnly) {
  // All six components start out unknown, so each one that levelling fixes stands out.
  for (int component = 0; component < 6; ++component)
    station->FixStateRef(component) = Location::stateUnknown;
  auto sheet = Sheet({station}, true);
  VeskItemPage& page = *sheet->ItemPage();
  EXPECT_EQ(ShownRadios(page), std::vector<int>{VeskItemPage::radioStation});
  EXPECT_TRUE(page.OriginalButton()->isHidden());
  EXPECT_TRUE(sheet->windowTitle().endsWith(" - 1 object(s)"));
  ASSERT_NE(page.CoordinateChild(), nullptr);
  EXPECT_FALSE(page.CoordinateChild()->Page()->ValueEdit(5)->isHidden());
  ASSERT_FALSE(page.LevellingButton()->isHidden());
  page.LevellingButton()->click();
  sheet->OkButton()->click();
  // 2 is the unknown state set above, so only components 3 and 4 have changed. Component 5, which
  // also has a field on the page, keeps its state.
  const int expected[] = {2, 2, 2, 0, 0, 2};
  for (int component = 0; component < 6; ++component)
    EXPECT_EQ(station->FixStateRef(component), expected[component]) << component;
  EXPECT_DOUBLE_EQ(station->GetCoordinate(0), 0.0);
  EXPECT_DOUBLE_EQ(station->GetCoordinate(1), 1.0);
}

TEST_F(ItemSheetTest, ObjectsTakeOnlyTheValuesAndStatesEntered) {
  // More digits than a field shows.
  const double y = 0.1 + 0.2;
  // The sum is 0.30000000000000004, while the field shows 0.3. Writing the shown text back would
  // therefore change the coordinate.
  for (Object* point : points) {
    point->FixStateRef(0) = Location::stateFixed;
    point->FixStateRef(1) = Location::stateUnknown;
    point->SetCoordinate(1, y);
  }
  // One point differs in the state of its third component, so the points share no state there.
  points[1]->FixStateRef(2) = Location::stateWeighted;
  auto sheet = Sheet(std::vector<VeskItem*>(points.begin(), points.end()), true);
  VeskItemPage& page = *sheet->ItemPage();
  EXPECT_EQ(ShownRadios(page), std::vector<int>{VeskItemPage::radioPoint});
  EXPECT_TRUE(page.LevellingButton()->isHidden());
  ASSERT_NE(page.CoordinateChild(), nullptr);
  CoordTabbedPage& entered = *page.CoordinateChild()->Page();
  EXPECT_TRUE(entered.ValueEdit(3)->isHidden());
  // What all the points share shows; what differs is left empty.
  const char* shared[] = {"", "0.3", "2"};
  // -1 matches none of the three buttons, so the loop expects all of them unchecked for the third
  // component.
  const int sharedStates[] = {Location::stateFixed, Location::stateUnknown, -1};
  for (int component = 0; component < 3; ++component) {
    EXPECT_EQ(entered.ValueEdit(component)->text(), shared[component]) << component;
    for (int state = 0; state < 3; ++state)
      EXPECT_EQ(entered.StateRadio(component, state)->isChecked(), state == sharedStates[component])
          << component << " " << state;
  }
  TypeInto(entered.ValueEdit(2), "5");
  // A state chosen and taken back again leaves every state as it is.
  QAbstractButton* weighted = entered.StateRadio(1, Location::stateWeighted);
  QTest::mouseClick(weighted, Qt::LeftButton);
  QTest::mouseClick(weighted, Qt::LeftButton);
  // The second click leaves no button checked instead of returning to the unknown state shown
  // before. An empty choice means that every point keeps the state it has.
  EXPECT_FALSE(weighted->isChecked());
  sheet->OkButton()->click();
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_DOUBLE_EQ(points[i]->GetCoordinate(2), 5.0) << i;
    // The x values differ, so their field was empty, and an empty field must not overwrite 10, 20
    // and 30.
    EXPECT_DOUBLE_EQ(points[i]->GetCoordinate(0), 10.0 * static_cast<double>(i + 1)) << i;
    // Compared exactly on purpose: EXPECT_DOUBLE_EQ tolerates a few units in the last place and
    // would accept 0.3 here.
    EXPECT_EQ(points[i]->GetCoordinate(1), y) << i;
    EXPECT_EQ(points[i]->FixStateRef(0), Location::stateFixed) << i;
    EXPECT_EQ(points[i]->FixStateRef(1), Location::stateUnknown) << i;
  }
  EXPECT_EQ(points[1]->FixStateRef(2), Location::stateWeighted);
}

TEST_F(ItemSheetTest, WithoutItemsThePageEditsTheBlocksDefaultsAndWeights) {
  // A reference into the document, so the checks before and after OK see the live values.
  ParameterBlock& block = *document.GetPlayGround();
  const double stationLocation = block.weightStationLocApx;
  PropSheet sheet;
  auto* page = new VeskItemPage(&document, block);
  sheet.AddPage(page);
  page->Refresh(true);
  sheet.show();
  EXPECT_EQ(ShownRadios(*page), (std::vector<int>{1032, 1033, 1034, 1035, 1037}));
  EXPECT_TRUE(page->OriginalButton()->isHidden());

  // Choosing the second tab is itself the edit: with nothing typed there, the distance model
  // becomes a ramp when OK applies the page.
  page->StdDevChild()->setCurrentIndex(1);
  page->Radio(VeskItemPage::radioWeights)->click();
  // Fetched again after the switch to the weights, whose fields are on this page. The choice made
  // for distances has to survive that switch.
  StdDevTabbedPage& weights = *page->StdDevChild()->Page(0);
  TypeInto(weights.Edit(StdDevTabbedPage::editStationRotation), "0.25");
  TypeInto(weights.Edit(StdDevTabbedPage::editPointLocation), "2000");
  page->AverageCheck()->click();
  // The field already holds 2000, but the block keeps 1000 until OK.
  EXPECT_EQ(block.weightTargetLocApx, 1000.0) << "nothing before the page applies";
  sheet.OkButton()->click();

  EXPECT_DOUBLE_EQ(block.weightStationRotApx, 0.25);
  EXPECT_DOUBLE_EQ(block.weightTargetLocApx, 2000.0);
  // A weight nobody typed into keeps its value, although its neighbours on the same tab changed.
  EXPECT_DOUBLE_EQ(block.weightStationLocApx, stationLocation);
  EXPECT_EQ(block.stdDevDistance.kind, StdDevModel::kindRamp);
  EXPECT_EQ(block.averageOnImport, 0);
}

TEST_F(ItemSheetTest, ANegativeDefaultOrWeightIsRefusedOnItsTabAndNothingApplies) {
  ui::ScriptedUiService ui;
  const ui::ServiceScope scope(ui);
  ParameterBlock& block = *document.GetPlayGround();
  // A full copy, so the comparison after the refusal does not depend on particular default values.
  const ParameterBlock before = block;
  PropSheet sheet;
  auto* page = new VeskItemPage(&document, block);
  sheet.AddPage(page);
  page->Refresh(true);
  sheet.show();
  page->Radio(VeskItemPage::radioWeights)->click();
  TypeInto(page->StdDevChild()->Page(0)->Edit(StdDevTabbedPage::editStationRotation), "-0.25");
  // Leaves the weights with the bad value out of sight and enters a valid one elsewhere. OK then
  // has to check fields that are not on show, and return to the weights to point at the refused
  // one.
  page->Radio(VeskItemPage::radioHeightDiff)->click();
  TypeInto(page->StdDevChild()->Page(0)->Edit(StdDevTabbedPage::editFixedValue), "0.002");

  ui.expectMessageBox(IDOK);
  sheet.OkButton()->click();
  ASSERT_EQ(ui.messageBoxes().size(), 1u);
  EXPECT_EQ(ui.messageBoxes()[0].text,
            "The standard deviation 'Station Rotation' is -0.25: it must be 0 or more.");
  EXPECT_TRUE(sheet.isVisible());
  EXPECT_TRUE(page->Radio(VeskItemPage::radioWeights)->isChecked()) << "the refused field shows";
  EXPECT_EQ(block.weightStationRotApx, before.weightStationRotApx);
  // The 0.002 is valid by itself but must not be applied either: the page applies as a whole or
  // not at all.
  EXPECT_EQ(block.stdDevHeightDiff, before.stdDevHeightDiff) << "nothing of the page applied";
  EXPECT_EQ(ui.pendingAnswers(), 0u);
}

}  // namespace
}  // namespace vesk::test
