// The observation property sheet: a tab per component with its standard
// deviation and one calculation switch, a relation's ellipse, and "Pick...".
#include <memory>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "SheetTesting.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/properties/EllipsePage.h"
#include "vesk/ui/properties/EllipsePicture.h"
#include "vesk/ui/properties/MeasurementPage.h"
#include "vesk/ui/properties/ObservPropSheet.h"
#include "vesk/ui/properties/RelationPage.h"
#include "vesk/ui/properties/StdDevTabbedPage.h"
#include "vesk/ui/properties/StdDevTabbedSheet.h"

namespace vesk {
namespace {

// Every observation in these tests runs from the station at the origin to one of the two points.
// The coordinates give whole results that can be checked by hand: P1 at (3, 4, 12) lies 13 away
// and 12 higher, and the midpoints to P1 and P2 are (1.5, 2, 6) and (3, 4, -1).
class ObservationSheetTest : public test::PropertySheetTest {
protected:
  ObservationSheetTest() : PropertySheetTest(0) {
    station = AddObject<Station>("S1", 0.0, 0.0, 0.0);
    nearPoint = AddObject<Point>("P1", 3.0, 4.0, 12.0);
    farPoint = AddObject<Point>("P2", 6.0, 8.0, -2.0);
  }
  template <class Kind>
  Kind* Observe(VeskItem* target) {
    // The network takes the observation over, so a test holds only a plain pointer to it. The cast
    // is unchecked and relies on AddObservation returning the object it was handed.
    return static_cast<Kind*>(
        document.GetNetwork().AddObservation(std::make_unique<Kind>(station, target), 0));
  }
  static std::vector<std::string> TabTextsOf(const ObservPropSheet& sheet) {
    // Only direct children are searched, so that tab widgets nested inside a page are not mistaken
    // for the sheet's own.
    const auto tabs = sheet.findChildren<QTabWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<std::string> texts;
    // Unless there is exactly one tab widget the loop never runs, and the empty list fails the
    // caller's comparison instead of indexing into nothing.
    for (int i = 0; tabs.size() == 1 && i < tabs[0]->count(); ++i)
      texts.push_back(tabs[0]->tabText(i).toStdString());
    return texts;
  }
  // The cast is unchecked: ask only for the index of a component's page. A relation's first page
  // is a RelationPage and is cast in its own test.
  static MeasurementPage& ComponentPage(const ObservPropSheet& sheet, std::size_t index) {
    return static_cast<MeasurementPage&>(*sheet.ItemPages().at(index));
  }
  // The Fixed tab of the page's child made current and the value typed.
  static void TypeFixedStdDev(MeasurementPage& page, const char* text) {
    // The tab is chosen before typing because the current tab decides which kind the model gets.
    page.StdDevChild()->setCurrentIndex(0);
    Type(page.StdDevChild()->Page(0)->Edit(StdDevTabbedPage::editFixedValue), text);
  }

  Station* station = nullptr;
  Point* nearPoint = nullptr;
  Point* farPoint = nullptr;
};

// The calculation flag belongs to the direction, while each angle has a page and a deviation of
// its own. The danger is that a page applies an old state of the switch over the one set on its
// neighbour.
TEST_F(ObservationSheetTest, ADirectionsAngleTabsShareOneCalculationSwitch) {
  Direction* direction = Observe<Direction>(nearPoint);
  ASSERT_TRUE(direction->IsInCalculation());
  {
    // The block destroys this sheet before the model is checked and before a second sheet opens on
    // the same direction.
    ObservPropSheet sheet(*direction);
    Open(sheet);
    EXPECT_EQ(TabTextsOf(sheet), (std::vector<std::string>{"horizontal angle", "vertical angle"}));
    EXPECT_EQ(sheet.windowTitle(), "Properties for Direction S1 -> P1");
    MeasurementPage& horizontal = ComponentPage(sheet, 0);
    MeasurementPage& vertical = ComponentPage(sheet, 1);
    // The vertical page is changed first and left; the switch is cleared on
    // the other page afterwards, and both pages apply.
    sheet.SetActivePage(1);
    TypeFixedStdDev(vertical, "0.0007");
    sheet.SetActivePage(0);
    QTest::mouseClick(horizontal.CalculationBox(), Qt::LeftButton);
    // The click on the horizontal page has to reach the vertical page's box at once, although that
    // page is not the current one.
    EXPECT_FALSE(vertical.CalculationBox()->isChecked());
    sheet.OkButton()->click();
  }
  // This fails if the vertical page, which has a change of its own to apply, writes back the
  // switch as it stood when that page was left.
  EXPECT_FALSE(direction->IsInCalculation());
  const Measurement& vertical = *direction->GetComponent(Measurement::kindVerticalAngle);
  EXPECT_TRUE(vertical.IsManual());
  EXPECT_DOUBLE_EQ(vertical.GetStdDev(nullptr, &document), 0.0007);
  // Clearing the switch must not turn the untouched horizontal deviation into a manual one.
  EXPECT_TRUE(direction->GetComponent(Measurement::kindHorizontalAngle)->UsesDefaultModel());

  // A page not shown yet shows the switch as it was set on another.
  ObservPropSheet sheet(*direction);
  Open(sheet);
  // The first sheet left the direction out of the calculation, so this click switches it on again.
  // The vertical page is shown only afterwards.
  QTest::mouseClick(ComponentPage(sheet, 0).CalculationBox(), Qt::LeftButton);
  sheet.SetActivePage(1);
  EXPECT_TRUE(ComponentPage(sheet, 1).CalculationBox()->isChecked());
}

TEST_F(ObservationSheetTest, ThePageShowsTheComputedValueTheEndsWholeAndTheTabsOfItsKind) {
  // With trueNames set, the source edit shows this long name in full. P1 is given none and still
  // appears as P1.
  station->SetName("Theodolite at the north pillar", VeskItem::nameLong);
  block().trueNames = 1;
  // The expected values follow from S1 at the origin and P1 at (3, 4, 12): the square root of 9 +
  // 16 + 144 is 13, and the height difference is 12.
  const struct {
    Observation* observation;
    const char* value;  // from the coordinates, not the measured 99
    std::vector<std::string> tabs;
  } cases[] = {
      {Observe<Distance>(nearPoint), "13", {"Fixed", "Ramp", "Function"}},
      {Observe<HeightDifference>(nearPoint), "12", {"Fixed"}},
  };
  for (const auto& c : cases) {
    // A measured value far from the computed one makes it plain which of the two the page shows.
    c.observation->GetComponent(0)->SetValue(99.0);
    ObservPropSheet sheet(*c.observation);
    Open(sheet);
    MeasurementPage& page = ComponentPage(sheet, 0);
    EXPECT_EQ(page.ValueEdit()->text(), c.value);
    EXPECT_EQ(page.SourceEdit()->text(), "Theodolite at the north pillar");
    EXPECT_EQ(page.TargetEdit()->text(), "P1");
    std::vector<std::string> tabs;
    for (int i = 0; i < page.StdDevChild()->count(); ++i)
      tabs.push_back(page.StdDevChild()->tabText(i).toStdString());
    EXPECT_EQ(tabs, c.tabs) << c.value;
  }
}

TEST_F(ObservationSheetTest, OriginalBringsBackTheImportAndDefaultDropsTheOwnModel) {
  Distance* distance = Observe<Distance>(nearPoint);
  Measurement& component = *distance->GetComponent(Measurement::kindDistance);
  // The import model goes in first and a manual one is put over it, so the component holds 0.01
  // from the import and 0.5 in force.
  component.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(0.01)), false);
  component.SetStdDevModel(FixedStdDevModel(0.5));

  ObservPropSheet sheet(*distance);
  Open(sheet);
  MeasurementPage& page = ComponentPage(sheet, 0);
  // The model in force is neither the imported nor the default one, so both buttons have something
  // to bring back.
  EXPECT_TRUE(page.OriginalButton()->isEnabled());
  EXPECT_TRUE(page.DefaultButton()->isEnabled());
  EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, 0.5);

  // The button changes only the page's copy, and goes grey because the copy now equals the import.
  // The component stays manual until Apply.
  page.OriginalButton()->click();
  EXPECT_FALSE(page.OriginalButton()->isEnabled());
  EXPECT_DOUBLE_EQ(page.StdDevChild()->Copy().value, 0.01);
  EXPECT_EQ(component.GetStdDevSource(&document), "manual") << "nothing before the page applies";
  sheet.ApplyButton()->click();
  EXPECT_EQ(component.GetStdDevSource(&document), "import");
  EXPECT_DOUBLE_EQ(component.GetStdDev(nullptr, &document), 0.01);

  page.DefaultButton()->click();
  EXPECT_FALSE(page.DefaultButton()->isEnabled());
  EXPECT_TRUE(page.OriginalButton()->isEnabled());
  // The edits show rounded text and the copy holds what they show, so it can differ slightly from
  // the stored default.
  EXPECT_NEAR(page.StdDevChild()->Copy().value, block().stdDevDistance.value, 1e-6);
  sheet.OkButton()->click();
  EXPECT_TRUE(component.UsesDefaultModel());
  // Default removes the model in force but not the stored import, which is why Original became
  // available again.
  ASSERT_TRUE(component.HasImportModel());
  EXPECT_DOUBLE_EQ(component.GetImportModel()->value, 0.01);

  // Apply and OK are separate undo steps: one undo takes back the Default and stops at the import,
  // not at the manual 0.5.
  document.OnEditUndo();
  EXPECT_EQ(component.GetStdDevSource(&document), "import");
}

TEST_F(ObservationSheetTest, TheHiddenEpochIndexGoesBackWithTheAppliedPage) {
  Distance* first = Observe<Distance>(nearPoint);
  Distance* second = Observe<Distance>(farPoint);
  first->epochIndex = 3;
  second->epochIndex = 7;
  ObservPropSheet sheet(*first);
  Open(sheet);
  MeasurementPage& page = ComponentPage(sheet, 0);
  // The edit is hidden, so the test finds it by its object name.
  auto* epoch = page.findChild<QLineEdit*>("Epoch Index");
  ASSERT_NE(epoch, nullptr);
  EXPECT_TRUE(epoch->isHidden());
  EXPECT_EQ(epoch->text(), "3");

  // What the control holds is applied with the page.
  epoch->setText("4");
  // The typed deviation gives the page a change to apply, and the epoch set by program travels
  // with it.
  TypeFixedStdDev(page, "0.004");
  sheet.ApplyButton()->click();
  EXPECT_EQ(first->epochIndex, 4);

  // The picked distance's own epoch is shown and kept.
  PickByName(page, "S1 -> P2");
  // No message box answer is scripted, because the apply above left no pending change to ask
  // about.
  QTest::mouseClick(page.PickButton(), Qt::LeftButton);
  EXPECT_EQ(epoch->text(), "7");
  TypeFixedStdDev(page, "0.006");
  sheet.OkButton()->click();
  // If the edit had kept the 4 of the first distance, this apply would have written it into the
  // second.
  EXPECT_EQ(second->epochIndex, 7);

  // The first undo takes back the change to the second distance, the next one that to the first,
  // whose epoch returns from 4 to 3.
  document.OnEditUndo();
  document.OnEditUndo();
  EXPECT_EQ(first->epochIndex, 3);
}

TEST_F(ObservationSheetTest, ARelationShowsItsEllipseAtTheMidpointAndPickMovesTheEllipseToo) {
  // The two colours differ so that the check below can tell which setting the picture took.
  block().ellipseColour = Rgb(0, 0, 255);
  block().relEllipseColour = Rgb(0, 200, 0);
  Relation* first = Observe<Relation>(nearPoint);
  Relation* second = Observe<Relation>(farPoint);
  for (int axis = 0; axis < 3; ++axis) first->relativeEllipse.sx[axis] = 0.001 * (axis + 1);
  // The major axes differ between the relations, so the ellipse grid shows which one it was filled
  // from.
  first->relativeEllipse.major[0] = 0.002;
  second->relativeEllipse.major[0] = 0.004;

  ObservPropSheet sheet(*first);
  Open(sheet);
  EXPECT_EQ(TabTextsOf(sheet), (std::vector<std::string>{"Relation", "Ellipse"}));
  auto& page = static_cast<RelationPage&>(*sheet.ItemPages().at(0));
  EXPECT_EQ(page.TargetEdit()->text(), "P1");
  const char* stdDevs[] = {"0.001000", "0.002000", "0.003000"};
  // The data start at row 1, column 1, and the cell text is trimmed because the grid pads it with
  // blanks.
  for (int axis = 0; axis < 3; ++axis)
    EXPECT_EQ(page.Grid()->item(axis + 1, 1)->text().trimmed(), stdDevs[axis]) << axis;
  const EllipsePicture& picture = *sheet.Ellipse()->Picture();
  EXPECT_EQ(picture.EllipseColour(), block().relEllipseColour);
  const auto expectAt = [&](double x, double y, double z) {
    EXPECT_DOUBLE_EQ(picture.ItemLocation().x, x);
    EXPECT_DOUBLE_EQ(picture.ItemLocation().y, y);
    EXPECT_DOUBLE_EQ(picture.ItemLocation().z, z);
  };
  // The picture already has its place before the Ellipse page is first made current. It is halfway
  // between (0, 0, 0) and (3, 4, 12).
  expectAt(1.5, 2.0, 6.0);
  sheet.SetActivePage(1);
  EXPECT_EQ(sheet.Ellipse()->Grid()->item(1, 1)->text().trimmed(), "0.002000");

  sheet.SetActivePage(0);
  PickByName(page, "S1 -> P2");
  QTest::mouseClick(page.PickButton(), Qt::LeftButton);
  EXPECT_EQ(&sheet.GetObservation(), second);
  EXPECT_EQ(page.TargetEdit()->text(), "P2");
  // Picking on the first page must move the other page as well: half of (6, 8, -2) is (3, 4, -1).
  expectAt(3.0, 4.0, -1.0);
  sheet.SetActivePage(1);
  EXPECT_EQ(sheet.Ellipse()->Grid()->item(1, 1)->text().trimmed(), "0.004000");

  sheet.SetActivePage(0);
  // After the pick the switch acts on the second relation alone, and the first stays in the
  // calculation.
  QTest::mouseClick(page.CalculationBox(), Qt::LeftButton);
  sheet.OkButton()->click();
  EXPECT_FALSE(second->IsInCalculation());
  EXPECT_TRUE(first->IsInCalculation());
}

TEST_F(ObservationSheetTest, PickAppliesTheChangesOnlyWhenAskedAndMovesTheWholeSheet) {
  Distance* first = Observe<Distance>(nearPoint);
  Distance* second = Observe<Distance>(farPoint);
  const auto setting = [](Distance* distance) -> Measurement& {
    return *distance->GetComponent(Measurement::kindDistance);
  };
  for (const int answer : {IDNO, IDYES}) {
    // Both distances start each round with the default model, since the round before left 0.006 on
    // the second.
    setting(first).UseDefaultStdDev();
    setting(second).UseDefaultStdDev();
    ObservPropSheet sheet(*first);
    Open(sheet);
    MeasurementPage& page = ComponentPage(sheet, 0);
    TypeFixedStdDev(page, "0.004");
    PickByName(page, "S1 -> P2");
    // The answer has to be queued before the click, because the question comes up while the click
    // is being handled.
    service.expectMessageBox(answer);
    QTest::mouseClick(page.PickButton(), Qt::LeftButton);
    EXPECT_EQ(service.messageBoxes().back().text, "Apply changes to 'S1 -> P1'");
    EXPECT_EQ(setting(first).IsManual(), answer == IDYES);
    // Whether the change was applied or dropped, the page starts unmodified on the picked
    // distance.
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(&sheet.GetObservation(), second);
    EXPECT_EQ(sheet.windowTitle(), "Properties for Distance S1 -> P2");
    EXPECT_EQ(page.TargetEdit()->text(), "P2");
    // The 0.004 typed for the first distance must not follow the page to the second.
    EXPECT_TRUE(page.PageMeasurement().UsesDefaultModel()) << "the picked one's setting";

    // What is changed now belongs to the picked distance.
    TypeFixedStdDev(page, "0.006");
    sheet.ApplyButton()->click();
    EXPECT_DOUBLE_EQ(setting(second).GetStdDev(nullptr, &document), 0.006);
    // After No the first distance kept its default model, so there is no 0.004 to look for.
    if (answer == IDYES) {
      EXPECT_DOUBLE_EQ(setting(first).GetStdDev(nullptr, &document), 0.004);
    }
  }
  // Each round used up its one answer, so the question was really put both times.
  EXPECT_EQ(service.pendingAnswers(), 0u);
}

}  // namespace
}  // namespace vesk
