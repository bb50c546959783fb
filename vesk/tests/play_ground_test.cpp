/*
 * Checks the arithmetic that takes world coordinates to device pixels and back. The fixture gives
 * a frame 4 pixels per millimetre, so scale, margin, zoom and fit factor combine into figures that
 * can be worked out by hand. Tests change the frame's ranges, zoom or fit target and read the
 * mapping again, directly, through a Location, or through a mapping held in a device context. The
 * last ones store, clone and copy the frame, where the parameter block goes along and a clone
 * leaves fit and device state behind.
 */
#include <cmath>
#include <limits>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {
namespace {

// A frame at 4 pixels per millimetre with the default block.
class PlayGroundTest : public ModelTest {
protected:
  // `fourPerMm` is declared below but already built when this body runs, since members are
  // initialised first.
  PlayGroundTest() { frame.SetDeviceResolution(fourPerMm); }

  DeviceContext fourPerMm{nullptr, 4 * 25.4, 4 * 25.4};
  PlayGround frame;
};

TEST_F(PlayGroundTest, ThePlanMapsTheWorldRangeInsideTheMargins) {
  for (const int mode : {0, int{MM_TEXT}, int{MM_ANISOTROPIC}}) {
    SCOPED_TRACE(mode);
    frame.SetMapMode(fourPerMm, mode);
    // Y runs up in the world and down on the device, hence the negative factor. A margin of 10 mm
    // makes 40 pixels, so pixel (0, 0) is the world point (-10, 510) and the extent is 500 * 4 + 2
    // * 40 = 2080. World (500, 0) lands at (500 + 10) * 4 = 2040 and (0 - 510) * -4 = 2040.
    EXPECT_EQ(frame.GetDeviceScale(0), (DPoint{4, -4}));
    EXPECT_EQ(frame.GetAxisSigns(0), (DevicePoint{1, 1}));
    EXPECT_EQ(frame.GetMarginPixels(), (DPoint{40, 40}));
    EXPECT_EQ(frame.GetOrigin(0), (DPoint{-10, 510}));
    EXPECT_EQ(frame.GetLogicalExtent(0), (DevicePoint{2080, 2080}));
    EXPECT_EQ(frame.GetDeviceRect(0), (Rect{40, 40, 2040, 2040}));
    EXPECT_EQ(frame.ToDevice(0, 500, 0), (DevicePoint{40, 40}));
    EXPECT_EQ(frame.ToDevice(500, 0, 0), (DevicePoint{2040, 2040}));
    EXPECT_EQ(frame.FromDevice(2040, 2040, 0), (DPoint{500, 0}));
  }
  EXPECT_EQ(fourPerMm.GetMapMode(), MM_ANISOTROPIC);
}

TEST_F(PlayGroundTest, PlanesSelectTheirAxesAndZoomFactors) {
  frame.boundary[1] = {0, 100, 0};
  frame.boundary[2] = {0, 50, 0};
  frame.SetZoom({1, 2, 3});
  // Plane 2 shows Y across and Z up, plane 1 X across and Z up. Zooms of 2 and 3 at 4 pixels per
  // millimetre thus give 8 and -12.
  EXPECT_EQ(frame.GetPlaneScale(2), (DPoint{2, 3}));
  EXPECT_EQ(frame.GetDeviceScale(2), (DPoint{8, -12}));
  EXPECT_EQ(frame.GetLogicalExtent(2), (DevicePoint{100 * 8 + 80, 50 * 12 + 80}));
  EXPECT_EQ(frame.GetLogicalExtent(1), (DevicePoint{500 * 4 + 80, 50 * 12 + 80}));
  frame.SetPlaneScale(5, 6, 1);
  EXPECT_EQ(frame.GetZoom(), (std::array<double, 3>{5, 2, 6}));
  EXPECT_EQ(frame.GetAxisDefault(2), 0);
  EXPECT_EQ(frame.GetAxisDefault(3), 0);

  frame.SetMapMode(fourPerMm, MM_HIMETRIC);
  // In MM_HIMETRIC logical Y grows upwards, so the vertical factor turns positive and the vertical
  // axis sign negative.
  EXPECT_EQ(frame.GetDeviceScale(0), (DPoint{200, 80}));
  EXPECT_EQ(frame.GetAxisSigns(0), (DevicePoint{1, -1}));
}

TEST_F(PlayGroundTest, FittingScalesDevicePointsIntoTheTarget) {
  EXPECT_EQ(frame.GetFitFactor(), 1.0);
  frame.SetFitTargetSize(1000, 1500);  // no source yet
  EXPECT_TRUE(frame.IsFitActive());
  EXPECT_EQ(frame.GetFitFactor(), 1.0);

  frame.SetFitSourceSize(2080, 2080);
  // The smaller ratio wins, so that the whole picture fits: 1000 / 2080 against 1500 / 2080. The
  // edge at 2040 shrinks to 980.77, which the rectangle takes as 981 while ToDevice truncates it
  // to 980.
  EXPECT_EQ(frame.GetFitFactor(), 1000.0 / 2080);
  EXPECT_EQ(frame.GetDeviceRect(0), (Rect{19, 19, 981, 981}));
  EXPECT_EQ(frame.ToDevice(500, 0, 0), (DevicePoint{980, 980}));
  frame.SetFitTargetSize(3000, 1040);
  EXPECT_EQ(frame.GetFitFactor(), 0.5);

  frame.SetFitTargetSize(0, 0);
  EXPECT_FALSE(frame.IsFitActive());
  EXPECT_EQ(frame.GetDeviceRect(0), (Rect{40, 40, 2040, 2040}));
}

TEST_F(PlayGroundTest, FitScaleShowsTheWholePictureAndFillsOneDirection) {
  const DPoint unchanged{-1, -1};
  for (const auto& sizes : std::vector<std::array<int, 4>>{
           {0, 100, 100, 100}, {100, -1, 100, 100}, {100, 100, 0, 100}, {100, 100, 100, 0}}) {
    DPoint out = unchanged;
    EXPECT_FALSE(frame.FitScale(sizes[0], sizes[1], sizes[2], sizes[3], 0, 0, out));
    EXPECT_EQ(out, unchanged);
  }
  // Old, new, mode, and the zoom (equal on both axes unless mode 1).
  struct Case {
    std::array<int, 4> sizes;
    int mode;
    DPoint zoom;
  };
  for (const Case& c : std::vector<Case>{{{2000, 2000, 1000, 1000}, 0, {0.5, 0.5}},
                                         {{2000, 2000, 1000, 500}, 0, {0.25, 0.25}},
                                         {{2000, 2000, 500, 1000}, 0, {0.25, 0.25}},
                                         {{100, 90, 1000, 700}, 0, {700.0 / 90, 700.0 / 90}},
                                         {{100, 90, 800, 900}, 0, {8, 8}},
                                         {{2000, 2000, 500, 1000}, 1, {0.25, 0.5}}}) {
    SCOPED_TRACE(c.sizes[2]);
    DPoint out;
    // In mode 0 the smaller ratio serves both axes: 1000 / 100 = 10 and 700 / 90 = 7.78 give 7.78.
    // Mode 1 lets each axis have its own, 500 / 2000 and 1000 / 2000.
    ASSERT_TRUE(frame.FitScale(c.sizes[0], c.sizes[1], c.sizes[2], c.sizes[3], 0, c.mode, out));
    EXPECT_DOUBLE_EQ(out.x, c.zoom.x);
    EXPECT_DOUBLE_EQ(out.y, c.zoom.y);
  }
  // FitScale only reports a zoom; the frame keeps the one it has.
  EXPECT_EQ(frame.GetPlaneScale(0), (DPoint{1, 1}));
  // Axes zoomed apart: the one zoom keeps the picture whole on both.
  frame.SetPlaneScale(2, 1, 0);
  DPoint out;
  ASSERT_TRUE(frame.FitScale(400, 100, 100, 100, 0, 0, out));
  // The width allows 2 * 100 / 400 = 0.5 and the height 1 * 100 / 100 = 1; the smaller one is used
  // for both.
  EXPECT_EQ(out, (DPoint{0.5, 0.5}));
}

TEST_F(PlayGroundTest, RangesMoveAndTakeNewWidths) {
  // A range across zero is scaled about zero: -100..300 at width 200 is halved to -50..150. A
  // range on one side of zero keeps the end nearer to zero, so 100..300 becomes 100..150 and
  // -300..-100 becomes -150..-100. Zero, negative and infinite widths leave the range as it was.
  const struct {
    double min, max, width, newMin, newMax;
  } spans[] = {
      {-100, 300, 200, -50, 150}, {100, 300, 50, 100, 150}, {-300, -100, 50, -150, -100},
      {0, 0, 40, 0, 40},          {0, 500, 0, 0, 500},      {0, 500, -5, 0, 500},
      {0, 500, std::numeric_limits<double>::infinity(), 0, 500},
  };
  for (const auto& c : spans) {
    frame.boundary[0] = {c.min, c.max, 0};
    frame.SetHorzSpan(c.width, 0);
    EXPECT_EQ(frame.GetHorzMin(0), c.newMin) << c.min << ".." << c.max << " to " << c.width;
    EXPECT_EQ(frame.GetHorzMax(0), c.newMax) << c.min << ".." << c.max << " to " << c.width;
  }
  frame.SetVertSpan(200, 1);
  EXPECT_EQ(frame.boundary[2].axisMax, 200);
  EXPECT_EQ(frame.boundary[1].axisMax, 500);

  frame.boundary[0] = {0, 500, 0};
  frame.SetHorzMin(20, 0);
  EXPECT_EQ(frame.GetHorzMin(0), 20);
  EXPECT_EQ(frame.GetHorzMax(0), 520);
  frame.SetVertMin(-10, 2);
  EXPECT_EQ(frame.GetVertRange(2), 200);
  EXPECT_EQ(frame.GetVertMin(2), -10);
}

TEST_F(PlayGroundTest, TicksFallInsideTheRangeAtRoundSteps) {
  // Ticks are multiples of the step, not counted from the minimum: -123..377 starts at -100. The
  // ends of the range get none, so 0..500 gives 100 to 400.
  const struct {
    double min, max, step;
    std::vector<double> ticks;
  } cases[] = {
      {0, 500, 100, {100, 200, 300, 400}},
      {0, 30, 10, {10, 20}},
      {-123, 377, 100, {-100, 0, 100, 200, 300}},
      {0, 12, 2.4, {2.4, 4.8, 7.2, 9.6}},
      {0, 0.7, 0.14, {0.14, 0.28, 0.42, 0.56}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.min << ".." << c.max);
    frame.boundary[1] = {c.min, c.max, 0};
    double step = 0, first = 0, last = 0;
    ASSERT_TRUE(frame.ComputeAxisTicks(false, step, first, last, 0));
    EXPECT_NEAR(step, c.step, 1e-12);
    const std::vector<double> ticks = frame.AxisTicks(false, 0);
    ASSERT_EQ(ticks.size(), c.ticks.size());
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-12);
  }
}

TEST_F(PlayGroundTest, RangesWithoutWidthGiveNoTicks) {
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& range : std::vector<AxisRange>{{0, 0, 0}, {10, 5, 0}, {0, inf, 0}, {-inf, 0, 0}}) {
    frame.boundary[0] = range;
    double step = -1, first = 0, last = 0;
    EXPECT_FALSE(frame.ComputeAxisTicks(true, step, first, last, 0)) << range.axisMin;
    EXPECT_EQ(step, 0);
    EXPECT_TRUE(frame.AxisTicks(true, 0).empty());
  }
  // A step below the resolution of the values still ends.
  frame.boundary[0] = {1e10, 1e10 + 1e-4, 0};
  // Near 1e10 neighbouring doubles lie about 1.9e-6 apart, which is coarse against a range only
  // 1e-4 wide. Rounding may shift the ticks, so their number is bounded rather than fixed.
  EXPECT_LE(frame.AxisTicks(true, 0).size(), 6u);
}

TEST_F(PlayGroundTest, CoordinatePairsAreTrimmedToThreeDecimals) {
  EXPECT_EQ(PlayGround::FormatCoordinatePair(1.5, -2), "( 1.500 ; -2.000 )");
  // The value is rounded, not cut: .78951 becomes .790, and the trailing zero stays.
  EXPECT_EQ(PlayGround::FormatCoordinate(123456.78951), "123456.790");
}

TEST_F(PlayGroundTest, LocationsMapThroughTheFrame) {
  frame.SetPlaneScale(16, 16, 1);  // 64 pixels per unit of X and Z
  Location location(frame, 0, 0, 0);
  location.SetXYZ(1, 2, 3);
  // h = x / 64 - 0.625, v = 500.625 - y / 64.
  location.SetFromDevice(172, 31908, 1, 1);
  // Both 172 / 64 - 0.625 and 500.625 - 31908 / 64 are 2.0625, rounded to three decimals as 2.063.
  // Y is not on plane 1 and keeps its 2.
  EXPECT_EQ(location.x, 2.063);
  EXPECT_EQ(location.y, 2);
  EXPECT_EQ(location.z, 2.063);

  frame.SetPlaneScale(1, 1, 1);
  location.SetXYZ(-7.275, 0, 0);  // 10.9 pixels right of the origin
  EXPECT_EQ(location.ToDevice(0, 1).x, 10);
  location.x = -12.725;
  // (-12.725 + 10) * 4 is -10.9, and truncation goes towards zero, which gives -10 and not -11.
  EXPECT_EQ(location.ToDevice(0, 1).x, -10);
}

TEST_F(PlayGroundTest, AHeldMappingMapsAsTheFrameOnlyForItsFrameAndPlane) {
  frame.SetPlaneScale(3, 2, 0);
  frame.SetFitSourceSize(2080, 2080);
  Location location(frame, 0, 0, 0);
  DeviceContext dc(nullptr, 96, 96);
  for (const bool fitted : {false, true}) {
    frame.SetFitTargetSize(fitted ? 1000 : 0, fitted ? 1500 : 0);
    for (const int plane : {0, 1, 2}) {
      // Taken anew for each plane and after the fit target is set, so that it matches the frame's
      // present state. The context's own 96 dots per inch differ from the frame's 101.6, so using
      // them by mistake would show.
      dc.HoldMapping({&frame, plane, frame.MappingOf(plane)});
      for (const double v : {-7.2751, 0.0, 0.1249, 33.3337, 499.9999, 1.0e7}) {
        SCOPED_TRACE(testing::Message() << fitted << " " << plane << " " << v);
        location.SetXYZ(v, 500 - v, v / 3);
        EXPECT_EQ(location.ToDevice(dc, plane, 1), location.ToDevice(plane, 1));
      }
    }
  }
  // Held for another plane or another frame, the frame maps the point itself.
  location.SetXYZ(1.5, 2.5, 3.5);
  const DevicePoint own = frame.ToDevice(1.5, 2.5, 0);
  dc.HoldMapping({&frame, 1, frame.MappingOf(1)});
  EXPECT_EQ(location.ToDevice(dc, 0, 1), own);
  PlayGround other;
  other.SetDeviceResolution(fourPerMm);
  other.SetPlaneScale(5, 5, 0);
  dc.HoldMapping({&other, 0, other.MappingOf(0)});
  EXPECT_EQ(location.ToDevice(dc, 0, 1), own);
  // Gives the check above its weight: the held frame would have put the point on another pixel.
  EXPECT_NE(other.ToDevice(1.5, 2.5, 0), own);
}

TEST_F(PlayGroundTest, AFrameThatMeasuredNoDeviceMapsAtScreenResolution) {
  const PlayGround fresh;
  EXPECT_FALSE(fresh.HasDeviceResolution());
  const DPoint scale = fresh.GetDeviceScale(0);
  EXPECT_DOUBLE_EQ(scale.x, 96 / 25.4);
  const DevicePoint p = fresh.ToDevice(500, 0, 0);
  EXPECT_EQ(p, (DevicePoint{static_cast<int>(std::trunc(510 * 96 / 25.4)),
                            static_cast<int>(std::trunc(510 * 96 / 25.4))}));
}

TEST_F(PlayGroundTest, TheFrameIsStoredAsAnObjectWithItsBlock) {
  frame.date = 0;
  frame.project = "Hall";
  frame.boundary[0].axisMax = 60;
  Archive out;
  out.WriteObject(&frame);
  const Bytes expectedHead = Concat({{0xFF, 0xFF}, ClassRecord("PlayGround")});
  ASSERT_EQ(out.Bytes().size(), expectedHead.size() + 645 + 4);  // "Hall"
  EXPECT_TRUE(std::equal(expectedHead.begin(), expectedHead.end(), out.Bytes().begin()));

  const ClassCatalog catalog{&PlayGround::classInfo};
  Archive in(out.Bytes(), catalog);
  in.SetObjectSchema(3);
  in.SetFileVersion();
  const std::unique_ptr<PlayGround> read = in.ReadOwnedObject<PlayGround>();
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(in.GetFileVersion(), 14u);
  EXPECT_EQ(static_cast<const ParameterBlock&>(*read), static_cast<const ParameterBlock&>(frame));
  EXPECT_EQ(in.Remaining(), 0u);
}

TEST_F(PlayGroundTest, WithObjectIdsTheFrameCarriesItsId) {
  // Has to stand before the frame is stored: in this mode Serialize adds the id, 4 bytes after the
  // 645 of the block.
  DocumentInMode ids(CVeskDoc::modeObjectIds);
  const std::uint32_t id = frame.GetObjectId();
  Archive out;
  frame.Serialize(out);
  ASSERT_EQ(out.Bytes().size(), 649u);
  const std::uint8_t* tail = out.Bytes().data() + 645;
  EXPECT_EQ(tail[0] | tail[1] << 8 | tail[2] << 16 | static_cast<std::uint32_t>(tail[3]) << 24, id);
}

TEST_F(PlayGroundTest, ClonesAndCopiesCarryTheBlockOnly) {
  frame.task = "copy me";
  frame.SetFitTargetSize(10, 10);
  const std::unique_ptr<PlayGround> clone = frame.Clone();
  EXPECT_EQ(clone->task, "copy me");
  // The source has a fit target and, from the fixture, a device resolution, so both answers show
  // state that was not cloned.
  EXPECT_FALSE(clone->IsFitActive());
  EXPECT_FALSE(clone->HasDeviceResolution());

  PlayGround other;
  other.CopyParameters(frame);
  EXPECT_EQ(static_cast<const ParameterBlock&>(other), static_cast<const ParameterBlock&>(frame));
  EXPECT_FALSE(other.IsFitActive());
}

}  // namespace
}  // namespace vesk::test
