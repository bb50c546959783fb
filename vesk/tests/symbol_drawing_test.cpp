#include <cmath>
#include <numbers>
#include <vector>

#include "ModelTesting.h"
#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk::test {
namespace {

// A current document at 4 pixels per millimetre (world (x, y) of the plan at
// device (4x + 40, 2040 - 4y)), an ellipse scale of 1000.
class SymbolDrawingTest : public ModelTest {
protected:
  SymbolDrawingTest() {
    Frame().SetDeviceResolution(canvas.dc);
    Frame().ellipseScale = 1000;
    ErrorEllipses::ResetDrawnMaxima();
    point.position.SetXYZ(10, 480, 0);  // device (80, 120)
  }
  PlayGround& Frame() { return *document.document.GetPlayGround(); }

  DocumentInMode document{CVeskDoc::modeNormal};
  Canvas canvas{200, 200};
  Point point;
};

TEST_F(SymbolDrawingTest, AnEllipseWithoutAxesDrawsNothingAndKeepsTheMaxima) {
  ErrorEllipses drawn;
  drawn.major[0] = 0.004;
  drawn.minor[0] = 0.001;
  drawn.Draw(canvas.dc, 100, 100, 0, 0);
  EXPECT_GT(InkPixels(canvas.Finish()), 0);

  ErrorEllipses empty;
  empty.major[1] = 0.5;
  Canvas blank(200, 200);
  empty.Draw(blank.dc, 100, 100, 0, 0);
  EXPECT_EQ(InkPixels(blank.Finish()), 0);
  EXPECT_EQ(ErrorEllipses::DrawnMaxMajor(), 0.004);
  EXPECT_EQ(ErrorEllipses::DrawnMaxMinor(), 0.001);
}

TEST_F(SymbolDrawingTest, AnEllipseDrawnAgainAfterItsFiguresChangedDrawsTheNewOnes) {
  // One ellipse drawn again and again as its bearings change (it keeps what
  // it found for the last one), and a copy of it: each picture must be that
  // of a new ellipse of the same figures, drawn for the first time.
  const auto pictureOf = [](const ErrorEllipses& ellipses, int plane) {
    Canvas canvas(200, 200);
    ellipses.Draw(canvas.dc, 100, 100, plane, 0);
    return canvas.Finish();
  };
  ErrorEllipses kept;
  for (int plane = 0; plane < 3; ++plane) {
    kept.major[plane] = 0.012;
    kept.minor[plane] = 0.004;
  }
  const struct {
    int plane;
    double phi;
  } draws[] = {{0, 30.0}, {0, 30.0}, {0, 130.0}, {1, 130.0}, {1, 0.0}, {1, -0.0}, {2, 250.5}, {0, 30.0}};
  for (const auto& draw : draws) {
    kept.phi[draw.plane] = draw.phi;
    ErrorEllipses fresh;
    fresh.major[draw.plane] = 0.012;
    fresh.minor[draw.plane] = 0.004;
    fresh.phi[draw.plane] = draw.phi;
    EXPECT_EQ(pictureOf(kept, draw.plane), pictureOf(fresh, draw.plane)) << draw.plane << " " << draw.phi;
  }
  ErrorEllipses copy = kept;
  copy.phi[0] = 77.0;
  ErrorEllipses fresh;
  fresh.major[0] = 0.012;
  fresh.minor[0] = 0.004;
  fresh.phi[0] = 77.0;
  EXPECT_EQ(pictureOf(copy, 0), pictureOf(fresh, 0));
}

TEST_F(SymbolDrawingTest, TheOutlineIsClosedAndReachesTheSemiAxes) {
  ErrorEllipses ellipses;
  ellipses.major[2] = 0.004;
  ellipses.minor[2] = 0.002;
  ellipses.phi[2] = 100;  // the major axis along the device's y
  const ErrorEllipses::Outline outline = ellipses.OutlineAt(100, 100, 2, {4000, 4000});
  EXPECT_EQ(outline[24], outline[0]);
  // 4 mm and 2 mm of semi-axes at 4 pixels per mm and scale 1000.
  EXPECT_EQ(outline[0], (DevicePoint{100, 84}));
  EXPECT_EQ(outline[6], (DevicePoint{108, 100}));
  EXPECT_EQ(outline[12], (DevicePoint{100, 116}));

  // Drawn, the outline's ends and the axes' ends carry ink.
  ellipses.Draw(canvas.dc, 100, 100, 2, 0);
  const QImage& image = canvas.Finish();
  for (const DevicePoint& p : {DevicePoint{100, 84}, DevicePoint{108, 100}, DevicePoint{100, 116}})
    EXPECT_NE(image.pixel(p.x, p.y), qRgb(255, 255, 255)) << p.x << "," << p.y;
  EXPECT_EQ(InkBounds(image), (Rect{92, 84, 109, 117}));
}

// The axes' ends as they were always found: the sine and cosine of the
// bearing turned by a quarter, half and three quarters.
ErrorEllipses::AxisEnds EndsByTurnedBearings(int x, int y, double a, double b, double phi, DPoint scale) {
  const double angle = phi * std::numbers::pi / 200.0;
  const auto at = [&](double direction, double length) {
    return DevicePoint{static_cast<int>(x + std::sin(direction) * length * scale.x),
                       static_cast<int>(y + std::cos(direction) * length * scale.y)};
  };
  const double pi = std::numbers::pi;
  return {DevicePoint{static_cast<int>(x + std::sin(angle) * b * scale.x),
                      static_cast<int>(y + std::cos(angle) * b * scale.y)},
          at(angle + pi, b), at(angle + 3 * pi / 2, a), at(angle + pi / 2, a)};
}

TEST(ErrorEllipseAxes, EndsAreTheIntegersOfTheTurnedBearingsAtEveryBearing) {
  // Whole and half gons, right angles among them (where a sine of the turned
  // bearing is a few units in the last place off zero), both signs of the
  // centre, semi-axes that land ends on whole pixels, and bearings beyond a
  // turn.
  std::vector<double> bearings;
  for (int i = -800; i <= 1600; ++i) bearings.push_back(i / 2.0);
  for (const double odd : {1e-9, 33.333333333333336, 123.456789, 399.99999999999994, 1e6 + 0.25})
    bearings.push_back(odd);
  const DPoint scales[] = {{4000, 4000}, {96.0 / 25.4 * 1000, 96.0 / 25.4 * 1000}, {0.5, -3.0}};
  const double axes[][2] = {{0.025, 0.01}, {0.004, 0.002}, {1.5, 0.75}, {0.00125, 0.00125}};
  int nearIntegers = 0;
  for (const double phi : bearings)
    for (const DPoint& scale : scales)
      for (const auto& ab : axes)
        for (const DevicePoint centre : {DevicePoint{-5, -7}, DevicePoint{0, 0}, DevicePoint{640, 401}}) {
          ErrorEllipses ellipses;
          ellipses.major[1] = ab[0];
          ellipses.minor[1] = ab[1];
          ellipses.phi[1] = phi;
          const ErrorEllipses::AxisEnds expected =
              EndsByTurnedBearings(centre.x, centre.y, ab[0], ab[1], phi, scale);
          const ErrorEllipses::AxisEnds drawn = ellipses.AxisEndsAt(centre.x, centre.y, 1, scale);
          for (std::size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(drawn[i], expected[i]) << "phi " << phi << " end " << i << " centre " << centre.x << ","
                                             << centre.y << " scale " << scale.x << " axes " << ab[0];
          // Counted: the cases where the bearing's own sine, negated, would
          // truncate differently (at right angles with a negative centre).
          const double angle = phi * std::numbers::pi / 200.0;
          if (static_cast<int>(centre.x - std::sin(angle) * ab[1] * scale.x) != expected[1].x) ++nearIntegers;
        }
  // The table reaches ends where the identity alone would be a pixel off.
  EXPECT_GT(nearIntegers, 0);
}

TEST_F(SymbolDrawingTest, TheLegendShowsTheLongestAxisDrawn) {
  ErrorEllipses ellipses;
  ellipses.major[0] = 0.004;
  ellipses.minor[0] = 0.001;
  ellipses.Draw(canvas.dc, 100, 150, 0, 0);
  int x = 10;
  ErrorEllipses::DrawLegend(canvas.dc, x, 20, Rgb(0, 0, 255));
  // The full axis of 8 mm at scale 1000 and 4 pixels per mm: a bar of 32.
  const std::string text = "  0.008000        m max. axis of error ellipse";
  const DevicePoint extent = canvas.dc.GetTextExtent(text);
  EXPECT_EQ(x, 42 + extent.x);
  const QImage& image = canvas.Finish();
  const QRgb blue = qRgb(0, 0, 255);
  EXPECT_EQ(image.pixel(10, 20 + extent.y / 2), blue);
  EXPECT_EQ(image.pixel(26, 20 + extent.y / 2), blue);
  EXPECT_EQ(image.pixel(42, 20 + extent.y / 4), blue);
  EXPECT_NE(image.pixel(26, 20 + extent.y / 4), blue);
}

TEST_F(SymbolDrawingTest, ThePointSymbolIsMaskedOntoTheView) {
  point.DrawSymbol(canvas.dc, 0);
  const Rect r = point.GetBoundingRect(0);
  EXPECT_EQ(r, (Rect{74, 116, 85, 125}));
  const QImage& image = canvas.Finish();
  EXPECT_EQ(image.pixel(r.left, r.top), qRgb(255, 255, 255));          // transparent corner
  EXPECT_EQ(image.pixel(r.left + 5, r.top + 4), qRgb(255, 0, 0));      // red cross
  EXPECT_EQ(image.pixel(r.left + 2, r.top + 2), qRgb(255, 255, 255));  // white disc
  EXPECT_EQ(image.pixel(r.left + 3, r.top), qRgb(255, 0, 0));          // red rim
  EXPECT_EQ(InkBounds(image), r);

  for (int i = 0; i < 3; ++i) point.FixStateRef(i) = Location::stateFixed;
  Canvas fixed(200, 200);
  point.DrawSymbol(fixed.dc, 0);
  EXPECT_EQ(fixed.Finish().pixel(r.left + 5, r.top + 4), qRgb(0, 255, 255));
}

TEST_F(SymbolDrawingTest, PrintedSymbolsAreTheImageSizeFactorInMillimetresWide) {
  canvas.dc.SetPrinting(true);
  const Rect printed = point.GetPrintSymbolRect(canvas.dc, 0);
  // 4 mm at 4 pixels per mm, the height by the symbol's 9 / 11.
  EXPECT_EQ(printed.right - printed.left, 16);
  EXPECT_EQ(printed.bottom - printed.top, 13);
  EXPECT_EQ(printed, (Rect{72, 114, 88, 127}));
  point.DrawSymbol(canvas.dc, 0);
  const Rect ink = InkBounds(canvas.Finish());
  // The disc's 2-pixel pen reaches one pixel beyond the rectangle.
  EXPECT_EQ(ink.left, printed.left - 1);
  EXPECT_LE(ink.right, printed.right + 2);
  EXPECT_GT(ink.right - ink.left, 12);
}

TEST_F(SymbolDrawingTest, ALocatedNameIsDrawnWhiteOnBlackForItsCountedDrawings) {
  point.SetName("P7", 3);
  point.locateMark = 1;
  point.DrawName(canvas.dc, 0, false);
  EXPECT_EQ(point.locateMark, 0);
  point.DrawName(canvas.dc, 0, false);
  EXPECT_EQ(point.locateMark, 0);
  // Right of the symbol's half width: x from 85, y from 120.
  const Rect ink = InkBounds(canvas.Finish());
  EXPECT_EQ(ink.left, 85);
  EXPECT_EQ(ink.top, 120);
  EXPECT_EQ(canvas.image.pixel(ink.left, ink.top), qRgb(0, 0, 0));
}

TEST_F(SymbolDrawingTest, LegendEntriesDrawTheSymbolThenTheLabel) {
  Station station;
  int x = 10;
  station.DrawLegendEntry(canvas.dc, x, 20, "");
  const int afterStation = x;
  EXPECT_GT(afterStation, 10 + canvas.dc.GetTextExtent(" Station  ").x);
  Distance distance(&station, &point);
  distance.DrawLegendEntry(canvas.dc, x, 20, "");
  EXPECT_GT(x, afterStation);
  int lineX = 10;
  distance.DrawLegendLine(canvas.dc, lineX, 60);
  EXPECT_EQ(lineX, 10 + 200 / 24 + canvas.dc.GetTextExtent(" Distance  ").x);
  const QImage& image = canvas.Finish();
  EXPECT_EQ(InkBounds(image.copy(0, 0, 200, 50)).left, 10);
  EXPECT_EQ(image.pixel(12, 60 + canvas.dc.GetTextExtent(" Distance  ").y / 2), qRgb(0, 0, 255));
}

TEST_F(SymbolDrawingTest, ObservationsDrawInTheirColourOrBlackAndWhiteStyles) {
  Station station;
  station.position.SetXYZ(10, 450, 0);  // device (80, 240): below the canvas
  point.position.SetXYZ(10, 480, 0);
  Point other;
  other.position.SetXYZ(40, 480, 0);  // device (200, 120)
  const Direction direction(&station, &other);
  EXPECT_EQ(direction.CreatePen(canvas.dc, PS_SOLID).colour, Rgb(255, 0, 0));
  Triplet triplet(&station, &point);
  struct Case {
    int showDistances;
    int showDirections;
    Colour colour;
  };
  for (const Case& c : {Case{1, 1, Rgb(128, 0, 128)}, Case{1, 0, Rgb(0, 0, 255)}, Case{0, 1, Rgb(255, 0, 0)}}) {
    Frame().showDistances = c.showDistances;
    Frame().showDirections = c.showDirections;
    EXPECT_EQ(triplet.GetColour(), c.colour) << c.showDistances << c.showDirections;
  }

  canvas.dc.SetPrinting(true);
  document.document.SetBlackAndWhite(true);
  const Pen printed = direction.CreatePen(canvas.dc, PS_SOLID);
  EXPECT_EQ(printed.colour, Rgb(0, 0, 0));
  EXPECT_EQ(printed.style, PS_DASH);
  canvas.dc.SetPrinting(false);

  Distance distance(&point, &other);
  distance.Draw(canvas.dc, 0, PS_SOLID);
  EXPECT_TRUE(distance.HitTest(150, 121, 0, nullptr));
  EXPECT_FALSE(distance.HitTest(150, 125, 0, nullptr));
  EXPECT_TRUE(distance.IsInRect({140, 110, 150, 130}, 0));
  EXPECT_FALSE(distance.IsInRect({140, 125, 150, 130}, 0));
  EXPECT_EQ(canvas.Finish().pixel(150, 120), qRgb(0, 0, 255));
}

}  // namespace
}  // namespace vesk::test
