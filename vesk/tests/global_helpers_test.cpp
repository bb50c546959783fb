#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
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
  EXPECT_DOUBLE_EQ(AngleDifference(350, 10), 20);
  EXPECT_DOUBLE_EQ(AngleDifference(10, 350), 340);
  EXPECT_DOUBLE_EQ(AngleSum(350, 20), 10);
  EXPECT_DOUBLE_EQ(AngleSum(180, 180), 360);
  EXPECT_DOUBLE_EQ(SafeDivide(1, 4), 0.25);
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

  DocumentInMode document(CVeskDoc::modeNormal);
  document.document.GetPlayGround()->axisOrder = 1;
  EXPECT_EQ(PlaneCaption(1, false, false), "Z > Y ^ ");
  EXPECT_EQ(AxisName(0, true), "z");
  EXPECT_EQ(AxisName(2, false, 2), "X");
}

TEST_F(ItemTextsTest, UnitsViewsAndItemTypesHaveTheirNames) {
  EXPECT_EQ(UnitName(0), "m , gon");
  EXPECT_EQ(UnitName(3), "inches , gon");
  EXPECT_EQ(UnitName(7), " , gon");
  EXPECT_EQ(ViewPlaneName(1), "side view");
  EXPECT_EQ(ViewPlaneName(3), "");
  EXPECT_EQ(ViewTitle(20), "list view");
  EXPECT_EQ(ViewTitle(0), "X > Y ^ ");

  Station station;
  Point point;
  EXPECT_EQ(ItemDescription(station), "Station");
  DirectionDistance bound(std::make_unique<Direction>(&station, &point),
                          std::make_unique<Distance>(&station, &point));
  EXPECT_EQ(ItemDescription(bound), "Triplet");
  EXPECT_EQ(ItemDescription(TestItem()), "");
}

TEST(FormatNumber, AppendsValuesByLetter) {
  EXPECT_EQ(FormatNumber("iBsTc", {12, std::string_view("ab"), 1.5}),
            "12 ab    " "        1.50000");
  EXPECT_EQ(FormatNumber("e", {-2.0}), "      -2.000000");
  EXPECT_THROW(FormatNumber("i", {1.0}), std::invalid_argument);
  EXPECT_THROW(FormatNumber("x", {}), std::invalid_argument);
  EXPECT_THROW(FormatNumber("ii", {1}), std::invalid_argument);
}

TEST(UnitFactor, ReadsTheTableAndGivesOneForUnknownCodes) {
  EXPECT_DOUBLE_EQ(UnitFactor(2, 1), 304.8);
  EXPECT_DOUBLE_EQ(UnitFactor(1, 3), 0.03937007874);
  EXPECT_DOUBLE_EQ(UnitFactor(0, 2), 3.280839895013);
  for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(UnitFactor(k, k), 1.0);
  // Codes from a bad file.
  for (const auto& [from, to] : {std::pair{4, 0}, {0, -1}, {100, 100}})
    EXPECT_DOUBLE_EQ(UnitFactor(from, to), 1.0);
}

TEST(RoundToFormat, GivesTheValueAsTheFormatShowsIt) {
  EXPECT_DOUBLE_EQ(RoundToFormat("%-15.6lf", 2.7182818), 2.718282);
  EXPECT_DOUBLE_EQ(RoundToFormat("%-15.6lf", -0.0000004), -0.0);
  EXPECT_DOUBLE_EQ(RoundToFormat("%.2lf", 1.005e3), 1005.0);
  // Texts far longer than any fixed buffer read back whole.
  EXPECT_DOUBLE_EQ(RoundToFormat("%-15.6lf", 1e300), 1e300);
  EXPECT_DOUBLE_EQ(RoundToFormat("%400.1lf", 12.25), 12.2);
  EXPECT_DOUBLE_EQ(RoundToFormat("no number", 3.5), 3.5);
}

TEST(FontDialogHeights, PointsAndScreenPixelsConvertBothWays) {
  EXPECT_EQ(ScreenHeightFromPoints(-10, 96), -13);
  EXPECT_EQ(PointsFromScreenHeight(-16, 96), -12);
}

TEST(CloneItem, CopiesObjectsAndObservationsByClass) {
  Station station;
  station.SetName("S1", VeskItem::nameShort);
  station.SetCoordinate(3, 12.5);
  const auto copy = CloneItem(&station, 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(&copy->GetRuntimeClass(), &Station::classInfo);
  EXPECT_EQ(static_cast<Station&>(*copy).GetShortName(), "S1");
  EXPECT_DOUBLE_EQ(static_cast<Station&>(*copy).GetCoordinate(3), 12.5);

  Point point;
  Distance distance(&station, &point);
  const auto distanceCopy = CloneItem(&distance, 1);
  ASSERT_NE(distanceCopy, nullptr);
  EXPECT_EQ(static_cast<Distance&>(*distanceCopy).GetTarget(), &point);

  EXPECT_EQ(CloneItem(nullptr, 0), nullptr);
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
  CopyItemValues(station, source);
  EXPECT_NE(station.GetShortName(), "P4");
}

}  // namespace
}  // namespace vesk::test
