// Thin lines written straight into an image's pixels: checked against the
// ideal line they stand for, not against how they are computed.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <set>
#include <utility>

#include "vesk/model/painting/ThinLines.h"

namespace vesk::test {
namespace {

// The alpha byte has to be FF: QImage::pixel returns opaque values for an RGB32 image, so without
// it blank paper would count as ink.
constexpr QRgb paper = 0xFFFFFFFF;
constexpr QRgb ink = 0xFF2040C0;

using Pixels = std::set<std::pair<int, int>>;

Pixels InkedPixels(const QImage& image) {
  Pixels inked;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixel(x, y) != paper) inked.insert({x, y});
  return inked;
}

// The pixels the line from a to b sets in an image of `size`, clipped to `clip`.
Pixels Drawn(QPoint a, QPoint b, QSize size, const QRect& clip, QPoint offset = {}) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(paper);
  QPainter painter(&image);
  const std::optional<ThinLines> lines = ThinLines::Of(painter, clip);
  // An ASSERT cannot be used in a function that returns a value. If no ThinLines is given, the
  // test fails here and the result is an empty set.
  EXPECT_TRUE(lines);
  if (lines) lines->Line(a, b, ink, offset);
  painter.end();
  return InkedPixels(image);
}

// Each pixel of a line lies within half a pixel of the ideal line across
// its longer axis, one pixel for each step along it.
void ExpectFollowsTheLine(const Pixels& pixels, QPointF a, QPointF b) {
  const double dx = b.x() - a.x();
  const double dy = b.y() - a.y();
  const bool alongX = std::abs(dx) >= std::abs(dy);
  std::set<int> steps;
  for (const auto& [x, y] : pixels) {
    const int step = alongX ? x : y;
    EXPECT_TRUE(steps.insert(step).second) << "two pixels at step " << step;
    // From (0, 3) to (39, 11) the ideal at x = 10 is 3 + 8 * 10 / 39 = 5.05, so the pixel must be
    // at y = 5. The ends must differ, as equal ones would divide by zero; callers leave out the
    // single point.
    const double ideal = alongX ? a.y() + dy * (x - a.x()) / dx : a.x() + dx * (y - a.y()) / dy;
    // The tiny extra lets an exact half pass on either side: from (0, 0) to (2, 1) the ideal at x
    // = 1 is 0.5, and both 0 and 1 will do.
    EXPECT_LE(std::abs((alongX ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
  }
}

TEST(ThinLinesTest, ALineSetsOnePixelAStepFromEndToEndWhicheverWayItIsDrawn) {
  const QSize size(40, 30);
  const QRect all({}, size);
  struct Case {
    const char* name;
    QPoint a, b;
  };
  const Case cases[] = {
      {"point", {5, 5}, {5, 5}},          {"horizontal", {2, 7}, {31, 7}},
      {"vertical", {9, 1}, {9, 28}},      {"diagonal", {1, 1}, {28, 28}},
      {"rising diagonal", {3, 26}, {26, 3}}, {"shallow", {0, 3}, {39, 11}},
      {"steep", {4, 0}, {13, 29}},        {"shallow falling", {1, 20}, {37, 14}},
      {"halves", {0, 0}, {2, 1}},         {"steep halves", {10, 2}, {11, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Pixels forward = Drawn(c.a, c.b, size, all);
    // The halves cases are the hard ones here: a tie must be rounded to the same pixel from both
    // ends, not towards the end where drawing began.
    EXPECT_EQ(forward, Drawn(c.b, c.a, size, all)) << "the same pixels drawn from the other end";
    const int steps = std::max(std::abs(c.b.x() - c.a.x()), std::abs(c.b.y() - c.a.y()));
    EXPECT_EQ(static_cast<int>(forward.size()), steps + 1);
    EXPECT_TRUE(forward.contains({c.a.x(), c.a.y()}));
    EXPECT_TRUE(forward.contains({c.b.x(), c.b.y()}));
    if (steps > 0) ExpectFollowsTheLine(forward, c.a, c.b);
  }
}

TEST(ThinLinesTest, ClippedLinesAreTheWholeLinesInsideTheClip) {
  const QSize size(64, 48);
  // A plain rectangle, a band of three rows, a single column, a single pixel and one wholly
  // outside the 64 by 48 image, for which nothing may be drawn.
  const QRect clips[] = {{10, 7, 30, 20}, {0, 20, 64, 3}, {31, 0, 1, 48}, {5, 5, 1, 1}, {70, 0, 5, 5}};
  std::mt19937 random(7);
  // Ends reach 30 pixels beyond the image on all sides, so lines that enter, cross or miss it all
  // can occur.
  std::uniform_int_distribution<int> x(-30, 93);
  std::uniform_int_distribution<int> y(-30, 77);
  for (int i = 0; i < 300; ++i) {
    const QPoint a(x(random), y(random));
    const QPoint b(x(random), y(random));
    const Pixels whole = Drawn(a, b, size, QRect({}, size));
    for (const QRect& clip : clips) {
      Pixels expected;
      for (const auto& p : whole)
        if (clip.contains(p.first, p.second)) expected.insert(p);
      // The match is exact, so a clipped line has to keep the rounding of the whole line and may
      // not start afresh at the clip's edge.
      ASSERT_EQ(Drawn(a, b, size, clip), expected) << "line " << a.x() << "," << a.y() << " to " << b.x() << ","
                                                   << b.y() << ", clip at " << clip.x() << "," << clip.y();
    }
  }
}

TEST(ThinLinesTest, LinesFromFarOutAreFoundWhereTheyCrossTheImage) {
  const QSize size(50, 40);
  // Far beyond 32-bit products of the coordinates, and moved into the image
  // by an offset: the same line either way.
  const int far = 1 << 29;
  // The ends are 2^30 apart in x, so a product with even a small coordinate overflows 32 bits. The
  // line passes x = 0 at y = 13 and climbs a third of a pixel per column to about 29 at x = 49, so
  // it stays inside the image from side to side.
  const QPoint a(-far, -far / 3 + 9);
  const QPoint b(far, far / 3 + 17);
  const Pixels pixels = Drawn(a, b, size, QRect({}, size));
  ASSERT_EQ(static_cast<int>(pixels.size()), size.width()) << "one pixel in every column it crosses";
  ExpectFollowsTheLine(pixels, a, b);
  const QPoint shift(far, far);
  // The shift is taken off both ends and given back as the offset. The shifted coordinates go down
  // to -2^30, which an int still holds.
  EXPECT_EQ(Drawn(a - shift, b - shift, size, QRect({}, size), shift), pixels);
}

TEST(ThinLinesTest, OnlyAPainterThatDrawsThePixelsAsGivenLeavesThemToThinLines) {
  EXPECT_TRUE(ThinLines::Suits(QPen(QColor(10, 20, 30), 1)));
  // Qt draws a pen of width 0 one pixel wide, so it suits as well as width 1.
  EXPECT_TRUE(ThinLines::Suits(QPen(QColor(10, 20, 30), 0)));
  EXPECT_FALSE(ThinLines::Suits(QPen(QColor(10, 20, 30), 2)));
  EXPECT_FALSE(ThinLines::Suits(QPen(QBrush(QColor(10, 20, 30)), 1, Qt::DashLine)));
  EXPECT_FALSE(ThinLines::Suits(QPen(QColor(10, 20, 30, 128), 1)));

  QImage image(20, 20, QImage::Format_RGB32);
  {
    QPainter painter(&image);
    EXPECT_TRUE(ThinLines::Of(painter));
    painter.setClipRect(2, 2, 5, 5);
    EXPECT_FALSE(ThinLines::Of(painter)) << "a clip of its own";
    // What was just refused is undone before the next setting is tried, so that a refusal has a
    // single cause.
    painter.setClipping(false);
    painter.translate(1, 0);
    EXPECT_FALSE(ThinLines::Of(painter)) << "moved";
    painter.resetTransform();
    painter.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(ThinLines::Of(painter)) << "antialiased";
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setCompositionMode(QPainter::CompositionMode_Xor);
    EXPECT_FALSE(ThinLines::Of(painter)) << "another composition";
  }
  QImage indexed(20, 20, QImage::Format_RGB16);
  QPainter painter(&indexed);
  EXPECT_FALSE(ThinLines::Of(painter)) << "16-bit pixels";
}

// Symbols are put on the picture with AND and OR: combined straight into the
// pixels they must be what a painter's raster operations make.
TEST(ThinLinesTest, ImagesAreCombinedAsAPainterCombinesThem) {
  std::mt19937 random(7);
  const auto noise = [&random](QImage& image) {
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
  };
  QImage symbol(9, 7, QImage::Format_RGB32);
  noise(symbol);
  QImage under(40, 30, QImage::Format_RGB32);
  noise(under);
  struct Case {
    QPainter::CompositionMode mode;
    QRect target;
    QRect clip;
    QPoint offset;
  };
  // The third target hangs over the left and bottom edges and the last over the right and top. In
  // the fourth the offset moves the target to (3, 5), and the clip leaves columns 6 to 11 and rows
  // 5 to 7 of it.
  const Case cases[] = {
      {QPainter::RasterOp_SourceAndDestination, {5, 4, 9, 7}, {0, 0, 40, 30}, {}},
      {QPainter::RasterOp_SourceOrDestination, {5, 4, 9, 7}, {0, 0, 40, 30}, {}},
      {QPainter::RasterOp_SourceAndDestination, {-3, 25, 9, 7}, {0, 0, 40, 30}, {}},
      {QPainter::RasterOp_SourceOrDestination, {2, 2, 9, 7}, {6, 0, 10, 8}, {1, 3}},
      {QPainter::RasterOp_SourceOrDestination, {35, -2, 9, 7}, {0, 0, 40, 30}, {}},
  };
  for (const Case& c : cases) {
    QImage expected = under.copy();
    {
      QPainter painter(&expected);
      painter.setClipRect(c.clip);
      painter.setCompositionMode(c.mode);
      painter.drawImage(c.target.translated(c.offset), symbol);
    }
    QImage combined = under.copy();
    QPainter painter(&combined);
    // The clip is handed to Of and not set on the painter, since a painter with a clip of its own
    // is refused. The reference painter above sets it the usual way.
    const std::optional<ThinLines> thin = ThinLines::Of(painter, c.clip);
    ASSERT_TRUE(thin);
    EXPECT_TRUE(thin->Combine(symbol, c.target, c.mode, c.offset));
    painter.end();
    EXPECT_EQ(combined, expected) << "target " << c.target.x() << "," << c.target.y() << " mode " << c.mode;
  }

  QImage picture = under.copy();
  QPainter painter(&picture);
  const std::optional<ThinLines> thin = ThinLines::Of(painter);
  ASSERT_TRUE(thin);
  // A refusal has to come before a pixel is touched, because the caller would then let the painter
  // draw; the comparison at the end checks this for all three.
  EXPECT_FALSE(thin->Combine(symbol, {0, 0, 18, 14}, QPainter::RasterOp_SourceAndDestination)) << "scaled";
  EXPECT_FALSE(thin->Combine(symbol, {0, 0, 9, 7}, QPainter::RasterOp_SourceXorDestination)) << "another operation";
  EXPECT_FALSE(thin->Combine(symbol.convertToFormat(QImage::Format_ARGB32), {0, 0, 9, 7},
                             QPainter::RasterOp_SourceOrDestination))
      << "pixels that may be translucent";
  painter.end();
  EXPECT_EQ(picture, under) << "left to the painter, nothing drawn";
}

}  // namespace
}  // namespace vesk::test
