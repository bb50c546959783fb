#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk::test {
namespace {

TEST(FontHeightFromPoints, ConvertsPointsToLogicalUnitsOfTheContext) {
  struct Case {
    double dpi;
    double scale;
    int height;
  };
  // -5.5 points are cut to -5 before the conversion: 5 x 96 / 72 = 6.67 gives 7.
  const std::vector<Case> cases = {{96, 1.0, -13}, {96, 1.5, -20}, {96, 0.55, -7}, {600, 1.0, -83}};
  LogFont font;
  font.height = -10;
  font.faceName = "Arial";
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.dpi << " dpi, scale " << c.scale);
    const DeviceContext dc(nullptr, c.dpi, c.dpi);
    const LogFont scaled = FontHeightFromPoints(dc, font, c.scale);
    EXPECT_EQ(scaled.height, c.height);
    EXPECT_EQ(scaled.faceName, "Arial");
  }

  // A printing context that maps two device units to one logical unit.
  DeviceContext printer(nullptr, 96, 96);
  printer.SetPrinting(true);
  printer.SetMapMode(MM_ANISOTROPIC);
  printer.SetViewportExt({2, 2});
  EXPECT_EQ(FontHeightFromPoints(printer, font, 1.0).height, -7);
}

class PrintColourTest : public ModelTest {};

TEST_F(PrintColourTest, GreysOnlyBlackAndWhitePrintouts) {
  DeviceContext screen;
  DeviceContext printer;
  printer.SetPrinting(true);
  EXPECT_EQ(PrintColour(screen, 1, 2, 3, 0), Rgb(1, 2, 3));
  EXPECT_EQ(PrintColour(printer, 1, 2, 3, Rgb(100, 0, 255)), Rgb(100, 0, 255));

  DocumentInMode current(CVeskDoc::modeNormal);
  current.document.SetBlackAndWhite(true);
  EXPECT_EQ(PrintColour(screen, 0, 0, 0, Rgb(100, 0, 255)), Rgb(100, 0, 255));
  EXPECT_EQ(PrintColour(printer, 0, 0, 0, Rgb(100, 0, 255)), Rgb(58, 58, 58));
  EXPECT_EQ(PrintColour(printer, 100, 0, 255, 0), Rgb(58, 58, 58));
}

TEST(CoordinateText, ValuesHaveThreeDecimalsWithoutPadding) {
  EXPECT_EQ(PlayGround::FormatCoordinatePair(1.5, -2), "( 1.500 ; -2.000 )");
  EXPECT_EQ(PlayGround::FormatCoordinate(-123456.78949), "-123456.789");
}

TEST(DeviceContextMapping, LogicalAndDevicePointsConvertBothWays) {
  DeviceContext dc;
  dc.SetViewportOrg({5, 7});
  EXPECT_EQ(dc.LPtoDP(DevicePoint{1, 1}), (DevicePoint{6, 8}));
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt({10, 10});
  dc.SetViewportExt({20, -30});
  EXPECT_EQ(dc.LPtoDP(DevicePoint{1, 1}), (DevicePoint{7, 4}));
  EXPECT_EQ(dc.DPtoLP(DevicePoint{7, 4}), (DevicePoint{1, 1}));
  EXPECT_EQ(dc.DPtoLPSize({4, 6}), (DevicePoint{2, -2}));
  // 4 pixels per millimetre: one hundredth of a millimetre per unit, y up.
  DeviceContext metric(nullptr, 4 * 25.4, 4 * 25.4);
  metric.SetMapMode(MM_HIMETRIC);
  EXPECT_EQ(metric.LPtoDP(DevicePoint{1000, 1000}), (DevicePoint{40, -40}));
  // A viewport without extent maps everything to its origin.
  DeviceContext flat;
  flat.SetMapMode(MM_ANISOTROPIC);
  flat.SetViewportExt({0, 0});
  EXPECT_EQ(flat.DPtoLP(DevicePoint{9, 9}), (DevicePoint{0, 0}));
}

TEST(DeviceContextMapping, EachChangeOfModeOrExtentTakesEffect) {
  // The context keeps whether its scale is one: every step below switches
  // between unit and other scales, and the point maps as the step's own
  // mapping maps it: (p - window origin) * viewport / window extent + viewport origin.
  DeviceContext dc(nullptr, 4 * 25.4, 4 * 25.4);
  dc.SetWindowOrg({2, 3});
  dc.SetViewportOrg({10, 20});
  const struct {
    int mode;
    DevicePoint window;
    DevicePoint viewport;
    DevicePoint expected;  // of logical (12, 13)
  } steps[] = {
      {MM_TEXT, {1, 1}, {1, 1}, {20, 30}},
      {MM_ANISOTROPIC, {1, 1}, {1, 1}, {20, 30}},
      {MM_ANISOTROPIC, {1, 1}, {3, -2}, {40, 0}},
      {MM_ANISOTROPIC, {5, 5}, {5, 5}, {20, 30}},
      {MM_ANISOTROPIC, {5, 5}, {10, 5}, {30, 30}},
      {MM_ISOTROPIC, {5, 5}, {10, 5}, {20, 30}},
      {MM_TEXT, {5, 5}, {10, 5}, {20, 30}},
      // Hundredths of a millimetre at 4 pixels per millimetre, y up.
      {MM_HIMETRIC, {5, 5}, {10, 5}, {10, 20}},
      {MM_LOMETRIC, {5, 5}, {10, 5}, {14, 16}},
      {MM_TEXT, {1, 1}, {1, 1}, {20, 30}},
  };
  for (const auto& step : steps) {
    dc.SetMapMode(step.mode);
    dc.SetWindowExt(step.window);
    dc.SetViewportExt(step.viewport);
    EXPECT_EQ(dc.LPtoDP(DevicePoint{12, 13}), step.expected) << step.mode << " " << step.viewport.x;
    EXPECT_EQ(dc.LPtoDP(Rect{12, 13, 12, 13}).left, step.expected.x) << step.mode;
  }
}

TEST(DeviceContextMapping, HalfwayPointsRoundAwayFromZero) {
  // Half a pixel per unit: odd units fall halfway between two pixels.
  DeviceContext dc;
  dc.SetMapMode(MM_ANISOTROPIC);
  dc.SetWindowExt({2, 2});
  dc.SetViewportExt({1, -1});
  const struct {
    int logical;
    int x;
    int y;
  } cases[] = {{-3, -2, 2}, {-1, -1, 1}, {0, 0, 0}, {1, 1, -1},
               {2, 1, -1},  {3, 2, -2},  {-2'000'001, -1'000'001, 1'000'001}};
  for (const auto& c : cases)
    EXPECT_EQ(dc.LPtoDP(DevicePoint{c.logical, c.logical}), (DevicePoint{c.x, c.y})) << c.logical;
}

}  // namespace
}  // namespace vesk::test
