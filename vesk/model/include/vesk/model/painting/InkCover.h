#pragma once

#include <cstdint>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>

namespace vesk {

// Which pixels of an area of a picture are inked for good: set by an opaque
// call that comes later in the drawing, whatever lay under them. A call all
// of whose ink falls on such pixels changes nothing in the picture and need
// not be drawn; walking a drawing from its end, each call is tested against
// the cover of the calls after it, and a call that is drawn adds the pixels
// it sets for good.
//
// Pixels are device pixels; outside the area nothing is covered and nothing
// is added, and a test asks only about the pixels inside it.
class InkCover {
public:
  // The area, none of it covered.
  void Reset(const QRect& area);
  const QRect& Area() const { return area_; }

  // Whether every pixel of the rectangle is covered.
  bool Covers(const QRect& r) const;
  // Whether every pixel a thin line from a to b sets (as `ThinLines` sets
  // it) is covered.
  bool CoversLine(QPoint a, QPoint b) const;
  // Whether every pixel of the image (32 bits a pixel) placed with its
  // top-left corner at `at` whose colour (red, green, blue) differs from
  // `colour` is covered: the pixels a raster operation with it changes.
  bool CoversImageUnlike(const QImage& image, QPoint at, QRgb colour) const;

  void AddRect(const QRect& r);
  void AddLine(QPoint a, QPoint b);
  // The pixels of the placed image whose colour is `colour`: those a raster
  // operation with it sets whatever lay under them.
  void AddImageLike(const QImage& image, QPoint at, QRgb colour);

private:
  std::uint8_t* Row(int y) { return covered_.data() + static_cast<std::size_t>(y - area_.top()) * area_.width(); }
  const std::uint8_t* Row(int y) const {
    return covered_.data() + static_cast<std::size_t>(y - area_.top()) * area_.width();
  }

  QRect area_;
  // One byte a pixel, row by row: 1 covered.
  std::vector<std::uint8_t> covered_;
};

}  // namespace vesk
