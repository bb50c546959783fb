// The cover of a picture's band, checked pixel by pixel against a plain
// image of what was added: over areas that do not fall on its tiles, with
// tiles wholly covered but for one pixel that a line must not pass over.

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <optional>
#include <random>

#include "vesk/model/painting/InkCover.h"
#include "vesk/model/painting/ThinLines.h"

namespace vesk::test::ink_cover {
namespace {

constexpr QRgb paper = 0xFFFFFFFF;
constexpr QRgb ink = 0xFF000000;

// What a cover should hold: the area's pixels, inked where covered.
class PlainCover {
public:
  explicit PlainCover(const QRect& area) : area_(area), pixels_(area.size(), QImage::Format_RGB32) {
    pixels_.fill(paper);
  }
  void AddRect(const QRect& r) { QPainter(&pixels_).fillRect(r.translated(-area_.topLeft()), QColor(ink)); }
  void AddLine(QPoint a, QPoint b) { Draw(pixels_, a, b); }
  bool Covers(const QRect& r) const {
    const QRect inside = (r & area_).translated(-area_.topLeft());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
      for (int x = inside.left(); x <= inside.right(); ++x)
        if (pixels_.pixel(x, y) != ink) return false;
    return true;
  }
  bool CoversLine(QPoint a, QPoint b) const {
    QImage line(area_.size(), QImage::Format_RGB32);
    line.fill(paper);
    Draw(line, a, b);
    for (int y = 0; y < line.height(); ++y)
      for (int x = 0; x < line.width(); ++x)
        if (line.pixel(x, y) == ink && pixels_.pixel(x, y) != ink) return false;
    return true;
  }

private:
  // The line's pixels inside the area, as a picture's thin lines set them.
  void Draw(QImage& image, QPoint a, QPoint b) const {
    QPainter painter(&image);
    const std::optional<ThinLines> lines = ThinLines::Of(painter);
    ASSERT_TRUE(lines);
    lines->Line(a, b, ink, -area_.topLeft());
  }
  QRect area_;
  QImage pixels_;
};

QPoint Around(std::mt19937& random, const QRect& area) {
  std::uniform_int_distribution<int> x(area.left() - 10, area.right() + 10);
  std::uniform_int_distribution<int> y(area.top() - 10, area.bottom() + 10);
  return {x(random), y(random)};
}

class InkCoverTest : public testing::TestWithParam<QRect> {};

TEST_P(InkCoverTest, AnswersAsEachPixelAdded) {
  const QRect area = GetParam();
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    InkCover cover;
    cover.Reset(area);
    PlainCover plain(area);
    for (int added = 0; added < 30; ++added) {
      const QPoint a = Around(random, area);
      const QPoint b = Around(random, area);
      if (added % 3 == 0) {
        cover.AddRect(QRect(a, b).normalized());
        plain.AddRect(QRect(a, b).normalized());
      } else {
        // Whether the line showed, answered by the walk that adds it.
        const bool shows = !plain.CoversLine(a, b);
        ASSERT_EQ(cover.CoverLine(a, b), shows) << round << " " << added;
        plain.AddLine(a, b);
      }
      const QPoint c = Around(random, area);
      const QPoint d = Around(random, area);
      ASSERT_EQ(cover.CoversLine(c, d), plain.CoversLine(c, d)) << round << " " << added;
      ASSERT_EQ(cover.Covers(QRect(c, d).normalized()), plain.Covers(QRect(c, d).normalized()));
    }
  }
}

TEST_P(InkCoverTest, ALineOverWhollyCoveredTilesFindsTheOnePixelLeft) {
  const QRect area = GetParam();
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const QPoint hole = Around(random, area.adjusted(10, 10, -10, -10));
    if (!area.contains(hole)) continue;
    InkCover cover;
    cover.Reset(area);
    PlainCover plain(area);
    for (const QRect& r : {QRect(area.topLeft(), QPoint(area.right(), hole.y() - 1)),
                           QRect(QPoint(area.left(), hole.y() + 1), area.bottomRight()),
                           QRect(QPoint(area.left(), hole.y()), QPoint(hole.x() - 1, hole.y())),
                           QRect(QPoint(hole.x() + 1, hole.y()), QPoint(area.right(), hole.y()))}) {
      cover.AddRect(r);
      plain.AddRect(r);
    }
    // Lines through the hole from anywhere, and lines near it.
    const QPoint from = Around(random, area);
    const QPoint beyond = hole + (hole - from);
    for (const QPoint to : {hole, beyond, beyond + QPoint(1, 0), beyond + QPoint(0, 2)}) {
      ASSERT_EQ(cover.CoversLine(from, to), plain.CoversLine(from, to)) << round;
      ASSERT_EQ(cover.CoversLine(to, from), plain.CoversLine(to, from)) << round;
    }
    EXPECT_FALSE(cover.Covers(area));
    EXPECT_TRUE(cover.Covers(QRect(area.topLeft(), QPoint(area.right(), hole.y() - 1))));
  }
}

// Areas on the tiles and off them, far from the origin and across it, and
// one more than 64 tiles wide (the full tiles of a row in two words).
INSTANTIATE_TEST_SUITE_P(Areas, InkCoverTest,
                         testing::Values(QRect(0, 0, 64, 48), QRect(-13, 5, 61, 43), QRect(1003, -701, 37, 29),
                                         QRect(2, 3, 25, 1), QRect(-5, 3, 530, 27)));

}  // namespace
}  // namespace vesk::test::ink_cover
