/*
 * Checks small helpers that the model shares: angle arithmetic, display texts, number formatting,
 * trace dumps, unit factors, and cloning and copying of items. Most take their input as arguments,
 * but the axis and plane names follow the axis order of the current document, and DumpTrace writes
 * to a shared stream unless it is handed one. Tests that touch such shared state set it up first,
 * and the trace test puts the old stream back.
 */
#include <cmath>
#include <numbers>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "ModelTesting.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/DumpTrace.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/painting/AngleMath.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk::test {
namespace {

TEST(AngleInRange, RangesWrapPast360AndEndsCountOnlyWhenInclusive) {
  struct Case {
    double a, from, to;
    bool exclusive;
    bool inside;
  };
  // A range whose start is greater than its end runs through 0: from 350 to 20 it holds 10 but not
  // 180. The fourth value leaves the ends out when true.
  const std::vector<Case> cases = {
      {10, 350, 20, true, true},  {20, 350, 20, true, false}, {20, 350, 20, false, true},
      {350, 350, 20, false, true}, {180, 350, 20, true, false}, {15, 10, 20, true, true},
      {10, 10, 20, true, false},  {10, 10, 20, false, true},  {25, 10, 20, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.a << " in " << c.from << ".." << c.to);
    EXPECT_EQ(AngleInRange(c.a, c.from, c.to, c.exclusive), c.inside);
  }
}

TEST(AngleArithmetic, DifferencesAndSumsStayWithinACircle) {
  // The difference is the way from the first angle forward to the second: 10 - 350 is -340, plus
  // 360 gives 20. Swapping the arguments gives the rest of the circle, 340.
  EXPECT_DOUBLE_EQ(AngleDifference(350, 10), 20);
  EXPECT_DOUBLE_EQ(AngleDifference(10, 350), 340);
  EXPECT_DOUBLE_EQ(AngleSum(350, 20), 10);
  // A sum is reduced only when it exceeds 360, so a full circle stays 360 and does not become 0.
  EXPECT_DOUBLE_EQ(AngleSum(180, 180), 360);
  EXPECT_DOUBLE_EQ(SafeDivide(1, 4), 0.25);
  // A divisor this close to zero gives 0 instead of a huge quotient.
  EXPECT_DOUBLE_EQ(SafeDivide(1, 1e-7), 0.0);
  for (int i = 0; i < 24; ++i)
    EXPECT_NEAR(SineTable()[i], std::sin(i * std::numbers::pi / 12), 1e-15);
}

class ItemTextsTest : public ModelTest {};

TEST_F(ItemTextsTest, AxesAndPlanesFollowTheNaming) {
  EXPECT_EQ(AxisLabel(4, false, 0), "Yrot");
  EXPECT_EQ(PlaneCaption(0, false, false), "X > Y ^ ");
  EXPECT_EQ(PlaneCaption(2, true, true), "yz");
  EXPECT_EQ(PlaneCaption(3, false, false), "");

  // Creating the document makes it the current one, and PlaneCaption then takes the axis order
  // from its frame without being passed it.
  DocumentInMode document(CVeskDoc::modeNormal);
  document.document.GetPlayGround()->axisOrder = 1;
  EXPECT_EQ(PlaneCaption(1, false, false), "Z > Y ^ ");
  EXPECT_EQ(AxisName(0, true), "z");
  EXPECT_EQ(AxisName(2, false, 2), "X");
}

TEST_F(ItemTextsTest, UnitsViewsAndItemTypesHaveTheirNames) {
  EXPECT_EQ(UnitName(0), "m , gon");
  EXPECT_EQ(UnitName(3), "inches , gon");
  // An unknown unit code leaves the length part blank but keeps the angle unit.
  EXPECT_EQ(UnitName(7), " , gon");
  EXPECT_EQ(ViewPlaneName(1), "side view");
  EXPECT_EQ(ViewPlaneName(3), "");
  EXPECT_EQ(ViewTitle(20), "list view");
  EXPECT_EQ(ViewTitle(0), "X > Y ^ ");

  Station station;
  Point point;
  EXPECT_EQ(ItemDescription(station), "Station");
  // The pair owns the direction and the distance, but these only point to the station and the
  // point, which must outlive it.
  DirectionDistance bound(std::make_unique<Direction>(&station, &point),
                          std::make_unique<Distance>(&station, &point));
  EXPECT_EQ(ItemDescription(bound), "Triplet");
  EXPECT_EQ(ItemDescription(TestItem()), "");
}

TEST(FormatNumber, AppendsValuesByLetter) {
  // B and T use no value, so three values serve five letters. B adds one blank and T four, and the
  // last number is padded to 15 characters.
  EXPECT_EQ(FormatNumber("iBsTc", {12, std::string_view("ab"), 1.5}),
            "12 ab    " "        1.50000");
  EXPECT_EQ(FormatNumber("e", {-2.0}), "      -2.000000");
  // The value must have the type its letter asks for, the letter must be known, and there must be
  // a value for each letter that needs one; otherwise the call throws.
  EXPECT_THROW(FormatNumber("i", {1.0}), std::invalid_argument);
  EXPECT_THROW(FormatNumber("x", {}), std::invalid_argument);
  EXPECT_THROW(FormatNumber("ii", {1}), std::invalid_argument);
}

class DumpTraceTest : public ModelTest {
protected:
  // What one DumpTrace call writes, through the stream given with "u".
  template <typename... Values>
  std::string Dumped(std::string_view label, std::string_view letters, Values&&... values) {
    std::ostringstream text;
    {
      // The stream is destroyed before the text is read, so nothing it may still hold is missed.
      TraceStream stream(&text);
      DumpTrace(label, std::string("u") + std::string(letters), stream, values...);
    }
    return text.str();
  }
};

TEST_F(DumpTraceTest, WritesEachValueByItsLetter) {
  const std::vector<CStdString> texts{"first", "second"};
  const double pair[2] = {1.5, -0.25};
  const TraceMessage message{0x500, 1, 0};
  EXPECT_EQ(Dumped("label", "ilbcd", 7, 8L, static_cast<unsigned char>(9), "text", 2.5),
            "label  7, 8, 9, text, 2.5\n");
  EXPECT_EQ(Dumped("", "rps", TraceRect{1, 2, 3, 4}, TracePoint{5, 6}, TraceSize{7, 8}),
            "( 1, 2, 3, 4 ), ( 5, 6 ), ( 7, 8 )\n");
  EXPECT_EQ(Dumped("names", "y|", texts), "names  first|second| |");
  EXPECT_EQ(Dumped("", "gg", &message, static_cast<const TraceMessage*>(nullptr)),
            "msg 1280 wParam 1 lParam 0, NULL\n");
  // A dump that ends with an array gets no newline, unlike the lines above.
  EXPECT_EQ(Dumped("", "a", pair), "(1.500e+00, -2.500e-01)");
  EXPECT_EQ(Dumped("", "ia", 1, static_cast<const double*>(nullptr)), "1, NULL");
  // A value that does not fit its letter is written as "?", whereas FormatNumber throws.
  EXPECT_EQ(Dumped("", "i", "not a number"), "?\n");
  EXPECT_EQ(Dumped("empty", ""), "empty\n");
}

TEST_F(DumpTraceTest, ItemsLocationsAndObjectsDumpThemselves) {
  Station station;
  station.SetName("S1", VeskItem::nameLong | VeskItem::nameShort);
  Point point;
  point.SetName("P7", VeskItem::nameLong | VeskItem::nameShort);
  point.position.SetXYZ(1.25, -2, 3);
  const Distance distance(&station, &point);
  const std::vector<VeskItem*> items{&station, &point};
  EXPECT_EQ(Dumped("items", "w", items), "items  S1|P7|\n");
  EXPECT_EQ(Dumped("at", "x", &point.position), "at  X 1.25 Y -2 Z 3\n");

  // Items name themselves before the class; a null object says so.
  EXPECT_THAT(Dumped("", "o", static_cast<const VeskObject*>(&point)),
              ::testing::MatchesRegex("P7 is a Point at 0x[0-9a-f]+\n"));
  EXPECT_THAT(Dumped("", "o", static_cast<const VeskObject*>(&distance)),
              ::testing::MatchesRegex("S1 - P7 is a Distance at 0x[0-9a-f]+\n"));
  EXPECT_EQ(Dumped("", "o", static_cast<const VeskObject*>(nullptr)), "NULL\n");

  // A measurement tells its value and both models.
  Measurement measurement(Measurement::kindDistance);
  measurement.SetValue(12.5);
  measurement.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(0.01)), false);
  // This sets the measurement's own model, while the import model keeps its 0.01, so the dump can
  // show the two apart.
  measurement.SetStdDevValue(0.004, false);
  EXPECT_EQ(Dumped("MeasurementPage::UpdateItem\n\t", "o", &measurement),
            "MeasurementPage::UpdateItem\n\t  distance  real value: 12.5\n"
            "\tstandard deviation: fixed 0.004\n\timport std. dev.: fixed 0.01\n");

  // An undo action writes its trace line: the point and the copy it keeps.
  const Action modify(Action::codeModify, &point, nullptr, 0);
  // The number of the kept copy is not known here, so the pattern accepts any digits for it.
  EXPECT_THAT(Dumped("push", "o", &modify),
              ::testing::MatchesRegex("push  modify 2 object " + std::to_string(point.CurrentObjectId()) +
                                      " other [0-9]+\n"));
}

TEST_F(DumpTraceTest, WithoutAStreamTheLineGoesToTheTrace) {
  std::ostringstream text;
  TraceStream stream(&text);
  TraceStream* const previous = GetTraceStream();
  // GetTraceStream returns a reference, so assigning to it redirects the shared trace. The old
  // pointer has to go back before the local stream ends, or the trace would point to a destroyed
  // object.
  GetTraceStream() = &stream;
  DumpTrace("UndoStack", "i", 3);
  GetTraceStream() = previous;
  EXPECT_EQ(text.str(), "UndoStack  3\n");
}

TEST(UnitFactor, ReadsTheTableAndGivesOneForUnknownCodes) {
  // The factor turns a length in the first unit into the second: one foot (2) is 304.8 millimetres
  // (1).
  EXPECT_DOUBLE_EQ(UnitFactor(2, 1), 304.8);
  EXPECT_DOUBLE_EQ(UnitFactor(1, 3), 0.03937007874);
  EXPECT_DOUBLE_EQ(UnitFactor(0, 2), 3.280839895013);
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(UnitFactor(k, k), 1.0);
  // Codes from a bad file.
  for (const auto& [from, to] : {std::pair{4, 0}, {0, -1}, {100, 100}})
    EXPECT_DOUBLE_EQ(UnitFactor(from, to), 1.0);
}

TEST(RoundToFormat, GivesTheValueAsTheFormatShowsIt) {
  // The value is printed with the format and read back, so 2.7182818 becomes 2.718282.
  EXPECT_DOUBLE_EQ(RoundToFormat("%-15.6lf", 2.7182818), 2.718282);
  EXPECT_DOUBLE_EQ(RoundToFormat("%-15.6lf", -0.0000004), -0.0);
  EXPECT_DOUBLE_EQ(RoundToFormat("%.2lf", 1.005e3), 1005.0);
  // Texts far longer than any fixed buffer read back whole.
  EXPECT_DOUBLE_EQ(RoundToFormat("%-15.6lf", 1e300), 1e300);
  // 12.25 is exact in binary and lies halfway, and printing rounds such a tie to the even digit,
  // giving 12.2.
  EXPECT_DOUBLE_EQ(RoundToFormat("%400.1lf", 12.25), 12.2);
  EXPECT_DOUBLE_EQ(RoundToFormat("no number", 3.5), 3.5);
}

TEST(FontDialogHeights, PointsAndScreenPixelsConvertBothWays) {
  // A point is 1/72 inch, so 10 points at 96 pixels per inch are 13.33 pixels, rounded to 13. The
  // negative sign is kept.
  EXPECT_EQ(ScreenHeightFromPoints(-10, 96), -13);
  EXPECT_EQ(PointsFromScreenHeight(-16, 96), -12);
}

TEST(CloneItem, CopiesObjectsAndObservationsByClass) {
  Station station;
  station.SetName("S1", VeskItem::nameShort);
  station.SetCoordinate(3, 12.5);
  const auto copy = CloneItem(&station, 0);
  ASSERT_NE(copy, nullptr);
  // Comparing addresses works because a class is represented by its one classInfo object.
  ASSERT_EQ(&copy->GetRuntimeClass(), &Station::classInfo);
  EXPECT_EQ(static_cast<Station&>(*copy).GetShortName(), "S1");
  EXPECT_DOUBLE_EQ(static_cast<Station&>(*copy).GetCoordinate(3), 12.5);

  Point point;
  Distance distance(&station, &point);
  const auto distanceCopy = CloneItem(&distance, 1);
  ASSERT_NE(distanceCopy, nullptr);
  // The copy refers to the same target point; an observation does not own its ends, so they are
  // not cloned even with 1.
  EXPECT_EQ(static_cast<Distance&>(*distanceCopy).GetTarget(), &point);

  EXPECT_EQ(CloneItem(nullptr, 0), nullptr);
  // The frame and the test item are not of a class that can be cloned, and the result is null, so
  // callers have to check it.
  PlayGround frame;
  EXPECT_EQ(CloneItem(&frame, 0), nullptr);
  TestItem other;
  EXPECT_EQ(CloneItem(&other, 0), nullptr);
}

TEST(CloneItem, DeepDirectionDistanceCopiesOwnTheirBoundObservations) {
  Station station;
  Point point;
  DirectionDistance bound(std::make_unique<Direction>(&station, &point),
                          std::make_unique<Distance>(&station, &point));
  // Both modes must copy the bound observations. The pair owns them, so two pairs sharing one
  // would delete it twice.
  for (int deep : {0, 1}) {
    SCOPED_TRACE(deep);
    const auto copy = CloneItem(&bound, deep);
    ASSERT_NE(copy, nullptr);
    const auto& cloned = static_cast<DirectionDistance&>(*copy);
    ASSERT_NE(cloned.GetDirection(), nullptr);
    EXPECT_NE(cloned.GetDirection(), bound.GetDirection());
    EXPECT_NE(cloned.GetDistance(), bound.GetDistance());
    EXPECT_EQ(cloned.GetSource(), &station);
  }
}

TEST(CopyItemValues, CopiesOnlyBetweenItemsOfOneClass) {
  Point source;
  source.SetName("P4", VeskItem::nameShort);
  source.SetCoordinate(0, 7.0);
  Point destination;
  CopyItemValues(destination, source);
  EXPECT_EQ(destination.GetShortName(), "P4");
  EXPECT_DOUBLE_EQ(destination.GetCoordinate(0), 7.0);

  Station station;
  // With different classes nothing is copied and no error is raised, so the station does not take
  // the point's name.
  CopyItemValues(station, source);
  EXPECT_NE(station.GetShortName(), "P4");
}

}  // namespace
}  // namespace vesk::test
