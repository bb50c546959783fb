#include "vesk/model/painting/InkCover.h"

#include <algorithm>
#include <cstring>

#include "PixelWalk.h"

namespace vesk {

void InkCover::Reset(const QRect& area) {
  area_ = area.normalized();
  covered_.assign(static_cast<std::size_t>(std::max(0, area_.width())) * std::max(0, area_.height()), 0);
}

bool InkCover::Covers(const QRect& r) const {
  const QRect inside = r & area_;
  if (inside.isEmpty()) return true;
  const auto width = static_cast<std::size_t>(inside.width());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    if (std::memchr(Row(y) + (inside.left() - area_.left()), 0, width)) return false;
  return true;
}

bool InkCover::CoversLine(QPoint a, QPoint b) const {
  const std::uint8_t* const corner = covered_.data();
  return pixel_walk::WalkLine(a, b, area_, area_.width(), [corner](std::int64_t at) { return corner[at] != 0; });
}

bool InkCover::CoversImageUnlike(const QImage& image, QPoint at, QRgb colour) const {
  const QRect placed(at, image.size());
  const QRect inside = placed & area_;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y - placed.top()));
    const std::uint8_t* row = Row(y);
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (((pixels[x - placed.left()] ^ colour) & 0xFFFFFFu) != 0 && !row[x - area_.left()]) return false;
  }
  return true;
}

void InkCover::AddRect(const QRect& r) {
  const QRect inside = r & area_;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    std::memset(Row(y) + (inside.left() - area_.left()), 1, static_cast<std::size_t>(inside.width()));
}

void InkCover::AddLine(QPoint a, QPoint b) {
  std::uint8_t* const corner = covered_.data();
  pixel_walk::WalkLine(a, b, area_, area_.width(), [corner](std::int64_t at) {
    corner[at] = 1;
    return true;
  });
}

void InkCover::AddImageLike(const QImage& image, QPoint at, QRgb colour) {
  const QRect placed(at, image.size());
  const QRect inside = placed & area_;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y - placed.top()));
    std::uint8_t* row = Row(y);
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (((pixels[x - placed.left()] ^ colour) & 0xFFFFFFu) == 0) row[x - area_.left()] = 1;
  }
}

}  // namespace vesk
