// The object property sheet: names, coordinates with their states, the
// error ellipses and their magnification, and "Pick...".
#include <cmath>
#include <memory>
#include <string>

#include <QAbstractButton>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include "SheetTesting.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/ui/GridCtrl.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk/ui/properties/EllipsePage.h"
#include "vesk/ui/properties/EllipsePicture.h"
#include "vesk/ui/properties/ObjectPage.h"
#include "vesk/ui/properties/ObjectPropSheet.h"

namespace vesk {
namespace {

// Gives each test two stations and a point with distinct coordinates, and a magnification that
// falls between two slider positions.
class ObjectSheetTest : public test::PropertySheetTest {
protected:
  ObjectSheetTest() : PropertySheetTest(2) {
    station = AddObject<Station>("S1", 10.0, 20.0, 30.0);
    other = AddObject<Station>("S2", 1.0, 2.0, 3.0);
    point = AddObject<Point>("P1", 4.0, 5.0, 6.0);
    block().ellipseScale = 2500.0;
  }

  Station* station = nullptr;
  Station* other = nullptr;
  Point* point = nullptr;
};

TEST_F(ObjectSheetTest, CoordinateRowsNameTheAxesAndShowRotationsForStationsOnly) {
  const struct {
    bool isStation;
    int axisOrder;
    // Labels run by component, 0 to 2 for the position and 3 to 5 for the rotations. With axis
    // order 1 both groups turn from X, Y, Z to Z, X, Y. The empty strings of the point are not
    // compared, as its rotation rows are hidden.
    const char* labels[6];
  } cases[] = {{false, 0, {"X", "Y", "Z", "", "", ""}},
               {true, 0, {"X", "Y", "Z", "Xrot", "Yrot", "Zrot"}},
               {true, 1, {"Z", "X", "Y", "Zrot", "Xrot", "Yrot"}}};
  for (const auto& c : cases) {
    block().axisOrder = c.axisOrder;
    // The cast gives the conditional a common type, since Station and Point do not convert to each
    // other.
    Object& object = c.isStation ? static_cast<Object&>(*station) : *point;
    CoordTabbedSheet sheet(&object, StateChoice::required);
    sheet.ToPage();
    sheet.show();
    for (int component = 0; component < 6; ++component) {
      QLabel* label = sheet.Page()->AxisLabelOf(component);
      const bool shown = component < 3 || c.isStation;
      EXPECT_EQ(label->isHidden(), !shown) << component;
      EXPECT_EQ(sheet.Page()->ValueEdit(component)->isHidden(), !shown) << component;
      EXPECT_EQ(sheet.Page()->StateRadio(component, 0)->isHidden(), !shown) << component;
      if (shown) {
        EXPECT_EQ(label->text().toStdString(), c.labels[component]) << component;
      }
    }
  }
}

TEST_F(ObjectSheetTest, AnAbsentComponentShowsNothingAndTypingGivesItAValueAndAState) {
  point->SetComponentFlag(2, 0);
  // The stored 7 makes sure that the empty field comes from the cleared flag and not from a value
  // of zero.
  point->position.z = 7.0;
  point->position.state[0] = Location::stateWeighted;
  ObjectPropSheet sheet(*point);
  Open(sheet);
  CoordTabbedPage& page = *sheet.Page()->Coordinates()->Page();
  EXPECT_EQ(page.ValueEdit(0)->text(), "4");
  EXPECT_TRUE(page.StateRadio(0, Location::stateWeighted)->isChecked());
  EXPECT_EQ(page.ValueEdit(2)->text(), "");
  for (int state = 0; state < 3; ++state) EXPECT_FALSE(page.StateRadio(2, state)->isChecked());

  Type(page.ValueEdit(2), "5");
  Type(page.ValueEdit(0), "four");  // no number: x keeps its value
  QTest::mouseClick(page.StateRadio(2, Location::stateFixed), Qt::LeftButton);
  ASSERT_TRUE(sheet.ApplyButton()->isEnabled());
  sheet.ApplyButton()->click();
  EXPECT_EQ(point->position.z, 5.0);
  EXPECT_EQ(point->GetComponentFlag(2), 1);
  EXPECT_EQ(point->position.state[2], Location::stateFixed);
  EXPECT_EQ(point->position.x, 4.0);
  EXPECT_EQ(point->position.state[0], Location::stateWeighted);
}

TEST_F(ObjectSheetTest, StateRadiosStayChosenOnOneObjectAndCanBeClearedForMany) {
  // With `required` a second click on the chosen state leaves it chosen; with `optional` it clears
  // the group, which then leaves the object's own state alone.
  for (const StateChoice choice : {StateChoice::required, StateChoice::optional}) {
    // The first pass writes the weighted state to the station, so it is put back before the
    // second.
    station->position.state[0] = Location::stateUnknown;
    station->rotation.state[2] = Location::stateUnknown;
    CoordTabbedSheet sheet(station, choice);
    sheet.ToPage();
    sheet.show();
    int changes = 0;
    sheet.Page()->onChange = [&] { ++changes; };
    QAbstractButton* weighted = sheet.Page()->StateRadio(0, Location::stateWeighted);
    QTest::mouseClick(weighted, Qt::LeftButton);
    EXPECT_TRUE(weighted->isChecked());
    EXPECT_FALSE(sheet.Page()->StateRadio(0, Location::stateUnknown)->isChecked());
    QTest::mouseClick(weighted, Qt::LeftButton);
    EXPECT_EQ(weighted->isChecked(), choice == StateChoice::required);
    // Both clicks are reported, the second one also where it leaves the choice as it was.
    EXPECT_EQ(changes, 2);

    // Levelling fixes the tilt axes and leaves Zrot alone.
    sheet.Levelling();
    sheet.FromPage();
    const bool required = choice == StateChoice::required;
    // A cleared group is not taken, so FromPage() writes nothing for it and x stays unknown.
    EXPECT_EQ(sheet.Page()->Taken(CoordTabbedPage::StateGroup(0)), required);
    EXPECT_EQ(station->position.state[0],
              required ? Location::stateWeighted : Location::stateUnknown);
    EXPECT_EQ(station->rotation.state[0], Location::stateFixed);
    EXPECT_EQ(station->rotation.state[1], Location::stateFixed);
    EXPECT_EQ(station->rotation.state[2], Location::stateUnknown);
  }
}

TEST_F(ObjectSheetTest, NamesAreAppliedAsOneUndoableChangeOrRefusedWithoutAnyChange) {
  // The abbreviation is cut to eight characters. S02 is refused because it counts as the same name
  // as S2 in spite of the zero, while s01 is open to the station that is S1 itself. A refusal
  // gives only the beginning of the expected message.
  const struct {
    const char* name;
    const char* abbreviation;
    const char* refusal;  // empty: applied
    const char* shortName;
  } cases[] = {
      {"Tower", "ABCDEFGHIJKL", "", "ABCDEFGH"},
      {"Tower", "s01", "", "s01"},
      {"Tower", "S02", "The abbreviation 'S02' is taken by another Station.", "S1"},
      {"", "S9", "The name '' is not allowed.", "S1"},
      {"Tower", "\xce\xa9mega", "The short name '\xce\xa9mega' holds characters", "S1"},
      {"Tower", "", "An object needs a short name", "S1"},
  };
  other->SetName("S2", VeskItem::nameLong | VeskItem::nameShort);
  for (const auto& c : cases) {
    // Emptied so that CanUndo() below answers for this case alone.
    document.ClearActionStacks();
    station->SetName("S1", VeskItem::nameLong | VeskItem::nameShort);
    station->position.x = 10.0;
    ObjectPropSheet sheet(*station);
    Open(sheet);
    ObjectPage& page = *sheet.Page();
    Type(page.NameEdit(), c.name);
    Type(page.AbbreviationEdit(), c.abbreviation);
    // A coordinate changes along with the names, to show that a refused name holds back the whole
    // page and that a single undo takes back both.
    Type(page.Coordinates()->Page()->ValueEdit(0), "99");
    const bool refused = *c.refusal != '\0';
    // The answer must be waiting before the click, because the message box opens and is answered
    // within it.
    if (refused) service.expectMessageBox(IDOK);
    sheet.ApplyButton()->click();
    EXPECT_EQ(station->GetShortName(), c.shortName) << c.abbreviation;
    EXPECT_EQ(station->position.x, refused ? 10.0 : 99.0) << c.abbreviation;
    EXPECT_EQ(document.CanUndo(), !refused) << c.abbreviation;
    EXPECT_EQ(page.IsModified(), refused) << "a refusing page keeps its changes";
    if (refused) {
      ASSERT_FALSE(service.messageBoxes().empty());
      EXPECT_EQ(service.messageBoxes().back().text.rfind(c.refusal, 0), 0u)
          << service.messageBoxes().back().text;
      EXPECT_TRUE(station->name == "S1");
      continue;
    }
    EXPECT_EQ(station->name, "Tower");
    document.OnEditUndo();
    EXPECT_EQ(station->GetShortName(), "S1");
    EXPECT_EQ(station->position.x, 10.0);
  }
  // An answer left over would mean that an expected message box never opened.
  EXPECT_EQ(service.pendingAnswers(), 0u);
}

TEST_F(ObjectSheetTest, TheCalculationSwitchAndTheTypeTabFollowTheObject) {
  ObjectPropSheet sheet(*point);
  Open(sheet);
  ObjectPage& page = *sheet.Page();
  EXPECT_TRUE(page.CalculationBox()->isChecked());
  EXPECT_EQ(sheet.windowTitle(), "Properties for Point P1");
  // Only direct children are searched, so a tab widget nested inside a page does not count.
  const auto tabs = sheet.findChildren<QTabWidget*>(Qt::FindDirectChildrenOnly);
  ASSERT_EQ(tabs.size(), 1);
  EXPECT_EQ(tabs[0]->tabText(0), "Point");
  EXPECT_EQ(tabs[0]->tabText(1), "Ellipse");
  QTest::mouseClick(page.CalculationBox(), Qt::LeftButton);
  ASSERT_TRUE(sheet.OnApply());
  EXPECT_FALSE(point->IsInCalculation());
}

// A position counts tenths of a decade down from a million: the scale is 10 ^ (6 - position / 10),
// so 45 gives 10 ^ 1.5, the square root of 1000. On the way back a scale between two positions
// goes to the higher one, so a rounding error just below an exact power must not push the result
// one position on; the loop over all positions checks that.
TEST(EllipseSlider, PositionsStepThroughDecadesAndBack) {
  const struct {
    int position;
    double scale;
  } cases[] = {{20, 10000.0}, {60, 1.0}, {0, 1e6}, {50, 10.0}, {45, std::sqrt(1000.0)}};
  for (const auto& c : cases) {
    EXPECT_NEAR(EllipseScaleFromSlider(c.position), c.scale, c.scale * 1e-12) << c.position;
    EXPECT_EQ(SliderFromEllipseScale(c.scale), c.position) << c.position;
  }
  // Every position survives the way to a scale and back.
  for (int position = 0; position <= ellipseSliderMaximum; ++position)
    EXPECT_EQ(SliderFromEllipseScale(EllipseScaleFromSlider(position)), position);
  // By the formula 1e9 would be position -30 and 0.5 would lie beyond 60, so both are held at the
  // ends. Zero, negative numbers and NaN have no usable logarithm and go to the end with the
  // smallest magnification.
  EXPECT_EQ(SliderFromEllipseScale(1e9), 0);
  EXPECT_EQ(SliderFromEllipseScale(0.5), ellipseSliderMaximum);
  for (double scale : {0.0, -10.0, std::nan("")})
    EXPECT_EQ(SliderFromEllipseScale(scale), ellipseSliderMaximum) << scale;
}

TEST_F(ObjectSheetTest, TheMagnificationActsLiveRefusesWhatIsNotPositiveAndCancelRestoresIt) {
  ObjectPropSheet sheet(*station);
  Open(sheet);
  sheet.SetActivePage(1);
  EllipsePage& page = *sheet.Ellipse();
  // The exact place is 60 - 33.98 = 26.02, which goes up to 27, although position 27 itself means
  // about 1995. The text must still read 2500: placing the slider must not write its own scale
  // back.
  EXPECT_EQ(page.Slider()->value(), 27);  // 2500 is 10^3.398
  EXPECT_EQ(page.ScaleEdit()->text(), "2500");

  host.notifications.clear();
  page.Slider()->setValue(20);
  EXPECT_EQ(block().ellipseScale, 10000.0);
  EXPECT_EQ(page.ScaleEdit()->text(), "10000");
  EXPECT_FALSE(host.notifications.empty()) << "the views draw with it at once";

  // "inf" parses as a number above zero in Qt, so a check for a positive number alone would let it
  // through.
  for (const char* text : {"0", "-3", "many", "inf"}) {
    Type(page.ScaleEdit(), text);
    // The signal stands for the end of typing. A refused text gives way to the last good scale,
    // and neither the page nor the block changes.
    emit page.ScaleEdit()->editingFinished();
    EXPECT_EQ(page.Scale(), 10000.0) << text;
    EXPECT_EQ(block().ellipseScale, 10000.0) << text;
    EXPECT_EQ(page.ScaleEdit()->text(), "10000") << text;
  }
  Type(page.ScaleEdit(), "100");
  emit page.ScaleEdit()->editingFinished();
  EXPECT_EQ(block().ellipseScale, 100.0);
  EXPECT_EQ(page.Slider()->value(), 40);

  // Emptied so that the notification checked below can only come from the cancelling.
  host.notifications.clear();
  sheet.reject();
  EXPECT_EQ(block().ellipseScale, 2500.0);
  EXPECT_FALSE(host.notifications.empty()) << "the views draw with the old one again";
}

TEST_F(ObjectSheetTest, AppliedMagnificationStaysAfterCancel) {
  ObjectPropSheet sheet(*station);
  Open(sheet);
  sheet.SetActivePage(1);
  sheet.Ellipse()->Slider()->setValue(30);
  // Applying makes 1000 the value to return to, so the cancelling drops only the later 100000 and
  // does not go back to 2500.
  sheet.ApplyButton()->click();
  sheet.Ellipse()->Slider()->setValue(10);
  sheet.reject();
  EXPECT_EQ(block().ellipseScale, 1000.0);
}

// The bounding box of what the picture drew.
QRect InkOf(EllipsePicture& picture) {
  QImage image(picture.size(), QImage::Format_RGB32);
  picture.render(&image);
  // The corner pixel stands for the background, so the drawing must not reach it. Uniting starts
  // from a null rectangle, which is also the result when nothing is drawn.
  const QRgb background = image.pixel(0, 0);
  QRect ink;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != background) ink |= QRect(x, y, 1, 1);
  return ink;
}

TEST_F(ObjectSheetTest, ThePictureShowsTheEllipseOfTheChosenPlane) {
  // Plane 0 lies flat (major axis across), plane 1 stands (bearing 0 is up),
  // plane 2 has none.
  station->ellipses.major[0] = 0.0015;
  station->ellipses.minor[0] = 0.0003;
  station->ellipses.phi[0] = 0.0;
  station->ellipses.major[1] = 0.0015;
  station->ellipses.minor[1] = 0.0003;
  station->ellipses.phi[1] = 100.0;
  // The magnified axes are 0.0015 * 10000 = 15 and 0.0003 * 10000 = 3, and they are set before the
  // sheet reads them.
  block().ellipseScale = 10000.0;
  ObjectPropSheet sheet(*station);
  Open(sheet);
  sheet.SetActivePage(1);
  EllipsePage& page = *sheet.Ellipse();
  EllipsePicture& picture = *page.Picture();
  EXPECT_EQ(picture.Plane(), 2) << "the plane of the document's 2-D view";
  // A plane stands one row below its number, so plane 2 is row 3. The cells chosen below lie in
  // different columns, as only the row decides the plane.
  EXPECT_EQ(page.Grid()->Row(), 3);
  EXPECT_TRUE(InkOf(picture).isNull());

  page.Grid()->setCurrentCell(1, 2);
  EXPECT_EQ(picture.Plane(), 0);
  const QRect flat = InkOf(picture);
  page.Grid()->setCurrentCell(2, 1);
  EXPECT_EQ(picture.Plane(), 1);
  const QRect standing = InkOf(picture);
  // The axes are 5 to 1; asking for more than 3 to 1 leaves room for the width of the drawn line.
  EXPECT_GT(flat.width(), 3 * flat.height());
  EXPECT_GT(standing.height(), 3 * standing.width());
  EXPECT_NEAR(flat.center().x(), picture.width() / 2, 2) << "centred on the item";
  EXPECT_NEAR(standing.center().y(), picture.height() / 2, 2);
  EXPECT_EQ(page.Grid()->item(2, 1)->text().trimmed(), "0.001500");
  EXPECT_EQ(page.Grid()->item(2, 3)->text().trimmed(), "100.00");
}

TEST_F(ObjectSheetTest, PickAppliesTheChangesOnlyWhenAskedAndMovesTheWholeSheet) {
  // Either answer moves the sheet to S2. Only the typed name fares differently: No drops it, Yes
  // writes it to S1 first.
  for (const int answer : {IDNO, IDYES}) {
    station->SetName("S1", VeskItem::nameLong | VeskItem::nameShort);
    // The first pass leaves 42 here, and typing 42 over it would prove nothing in the second.
    other->position.x = 1.0;
    ObjectPropSheet sheet(*station);
    Open(sheet);
    ObjectPage& page = *sheet.Page();
    Type(page.NameEdit(), "Renamed");
    // The picker's choice and the answer to the question are both lined up before the click that
    // uses them.
    PickByName(page, "S2");
    service.expectMessageBox(answer);
    QTest::mouseClick(page.PickButton(), Qt::LeftButton);
    EXPECT_EQ(service.messageBoxes().back().text, "Apply changes to 'S1'");
    EXPECT_EQ(station->name, answer == IDYES ? "Renamed" : "S1");
    EXPECT_FALSE(page.IsModified());
    EXPECT_EQ(&sheet.GetObject(), other);
    EXPECT_EQ(page.NameEdit()->text(), "S2");
    EXPECT_EQ(sheet.windowTitle(), "Properties for Station S2");

    // The coordinates now belong to the picked station.
    Type(page.Coordinates()->Page()->ValueEdit(0), "42");
    sheet.ApplyButton()->click();
    EXPECT_EQ(other->position.x, 42.0);
    EXPECT_EQ(station->position.x, 10.0);
  }
}

}  // namespace
}  // namespace vesk
