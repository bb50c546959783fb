#include "vesk/model/painting/InkCover.h"

#include <algorithm>

#include "PixelWalk.h"

namespace vesk {
namespace {

// The bits of columns first .. last (0 to 7) of a tile's row.
std::uint64_t ColumnsFromTo(int first, int last) {
  return (0xFFu >> (7 - last)) & (0xFFu << first) & 0xFFu;
}

}  // namespace

void InkCover::Reset(const QRect& area) {
  area_ = area.normalized();
  const int width = std::max(0, area_.width());
  const int height = std::max(0, area_.height());
  tilesWide_ = (width + 7) / 8;
  const std::int64_t tilesHigh = (height + 7) / 8;
  covered_.assign(static_cast<std::size_t>(tilesWide_ * tilesHigh), 0);
  fullWordsWide_ = (tilesWide_ + 63) / 64;
  full_.assign(static_cast<std::size_t>(fullWordsWide_ * tilesHigh), 0);
  // What lies beyond the area in its last tiles is never drawn: covered.
  if (width % 8)
    for (std::int64_t ty = 0; ty < tilesHigh; ++ty)
      covered_[static_cast<std::size_t>(ty * tilesWide_ + tilesWide_ - 1)] |=
          ColumnsFromTo(width % 8, 7) * 0x0101010101010101u;
  if (height % 8)
    for (std::int64_t tx = 0; tx < tilesWide_; ++tx)
      covered_[static_cast<std::size_t>((tilesHigh - 1) * tilesWide_ + tx)] |= ~std::uint64_t{0}
                                                                               << ((height % 8) * 8);
}

bool InkCover::Clip(const QRect& r, Inside& inside) const {
  // A rectangle of negative size is read as the rectangle's own
  // intersection reads it.
  if (r.right() < r.left() - 1 || r.bottom() < r.top() - 1) {
    const QRect meet = r & area_;
    return !meet.isEmpty() && Clip(meet.left(), meet.top(), meet.right(), meet.bottom(), inside);
  }
  return Clip(r.left(), r.top(), r.right(), r.bottom(), inside);
}

template <class EachWord>
bool InkCover::ForTiles(const Inside& inside, bool skipFullRows, EachWord&& each) const {
  constexpr std::uint64_t everyRow = 0x0101010101010101u;
  const int firstColumn = inside.left >> 3;
  const int lastColumn = inside.right >> 3;
  // Only the first and last tiles of a row of tiles hold part of their columns.
  const std::uint64_t leftColumns = ColumnsFromTo(inside.left & 7, 7) * everyRow;
  const std::uint64_t rightColumns = ColumnsFromTo(0, inside.right & 7) * everyRow;
  for (int ty = inside.top >> 3; ty <= inside.bottom >> 3; ++ty) {
    if (skipFullRows && TilesFull(ty, firstColumn, lastColumn)) continue;
    const int top = std::max(inside.top, ty * 8) - ty * 8;
    const int bottom = std::min(inside.bottom, ty * 8 + 7) - ty * 8;
    const std::uint64_t rows = (~std::uint64_t{0} >> ((7 - bottom) * 8)) & (~std::uint64_t{0} << (top * 8));
    const std::size_t rowStart = static_cast<std::size_t>(ty * tilesWide_);
    for (int tx = firstColumn; tx <= lastColumn; ++tx) {
      std::uint64_t mask = rows;
      if (tx == firstColumn) mask &= leftColumns;
      if (tx == lastColumn) mask &= rightColumns;
      if (!each(rowStart + static_cast<std::size_t>(tx), mask)) return false;
    }
  }
  return true;
}

bool InkCover::Covers(const QRect& r) const {
  Inside inside;
  // Where ink lies thick (most names, ellipses and symbols of a large
  // network) the full tiles under the box answer before any tile is read.
  if (!Clip(r, inside) || BoxTilesFull(inside)) return true;
  return ForTiles(inside, true, [this](std::size_t tile, std::uint64_t mask) { return (covered_[tile] & mask) == mask; });
}

template <class Visit>
bool InkCover::WalkUncovered(QPoint a, QPoint b, Visit&& visit) const {
  const int lowX = std::min(a.x(), b.x());
  const int lowY = std::min(a.y(), b.y());
  const int highX = std::max(a.x(), b.x());
  const int highY = std::max(a.y(), b.y());
  pixel_walk::Trace line;
  if (!pixel_walk::TraceLine(a, b, area_, line)) return true;
  // A long line crossing the area has a box far wider than its pixels
  // inside: the box of those, from its first pixel to its last, is looked
  // at once more.
  if (lowX < area_.left() || lowY < area_.top() || highX > area_.right() || highY > area_.bottom()) {
    const std::int64_t acrossAll = (line.remainder + (line.count - 1) * line.rise) / line.run;
    const std::int64_t endX = line.x + (line.count - 1) * line.ux + acrossAll * line.vx;
    const std::int64_t endY = line.y + (line.count - 1) * line.uy + acrossAll * line.vy;
    const Inside pixels{static_cast<int>(std::min(line.x, endX)), static_cast<int>(std::min(line.y, endY)),
                        static_cast<int>(std::max(line.x, endX)), static_cast<int>(std::max(line.y, endY))};
    if (BoxTilesFull(pixels)) return true;
  }
  std::int64_t x = line.x;
  std::int64_t y = line.y;
  std::int64_t remainder = line.remainder;
  const auto step = [&] {
    remainder += line.rise;
    const bool across = remainder >= line.run;
    if (across) remainder -= line.run;
    x += line.ux + (across ? line.vx : 0);
    y += line.uy + (across ? line.vy : 0);
  };
  // Eight pixels of the line lie in the tiles of the box from the first to
  // the last of them, at most two by two: when those are wholly covered,
  // the eight are passed over at once.
  constexpr int chunk = 8;
  std::int64_t left = line.count;
  // What the remainder gains over 7 and 8 steps, as whole steps across and
  // what is left: no division in the walk, and none for a line too short
  // to pass over (most are).
  std::int64_t acrossBefore = 0;
  std::int64_t leftBefore = 0;
  std::int64_t acrossOver = 0;
  std::int64_t leftOver = 0;
  if (left >= chunk) {
    acrossBefore = (chunk - 1) * line.rise / line.run;
    leftBefore = (chunk - 1) * line.rise % line.run;
    acrossOver = chunk * line.rise / line.run;
    leftOver = chunk * line.rise % line.run;
  }
  for (; left >= chunk; left -= chunk) {
    const std::int64_t toLast = acrossBefore + (remainder + leftBefore >= line.run);
    const std::int64_t lastX = x + (chunk - 1) * line.ux + toLast * line.vx;
    const std::int64_t lastY = y + (chunk - 1) * line.uy + toLast * line.vy;
    constexpr std::uint64_t full = ~std::uint64_t{0};
    if (Tile(x, y) == full && Tile(lastX, lastY) == full && Tile(x, lastY) == full && Tile(lastX, y) == full) {
      remainder += leftOver;
      const bool carried = remainder >= line.run;
      if (carried) remainder -= line.run;
      const std::int64_t across = acrossOver + carried;
      x += chunk * line.ux + across * line.vx;
      y += chunk * line.uy + across * line.vy;
      continue;
    }
    for (int i = 0; i < chunk; ++i, step())
      if (!IsSet(x, y) && !visit(x, y)) return false;
  }
  for (; left > 0; --left, step())
    if (!IsSet(x, y) && !visit(x, y)) return false;
  return true;
}

bool InkCover::CoversLine(QPoint a, QPoint b) const {
  // Where ink lies thickest, a line's whole box is under it: one look at
  // the full tiles instead of setting up the walk.
  Inside box;
  if (!LineBox(a, b, box) || BoxTilesFull(box)) return true;
  return WalkUncovered(a, b, [](std::int64_t, std::int64_t) { return false; });
}

bool InkCover::AddWalked(QPoint a, QPoint b) {
  bool added = false;
  WalkUncovered(a, b, [this, &added](std::int64_t x, std::int64_t y) {
    Set(x, y);
    return added = true;
  });
  return added;
}

bool InkCover::CoversImageUnlike(const QImage& image, QPoint at, QRgb colour) const {
  const QRect placed(at, image.size());
  // Most symbols of a large network lie wholly under later ones.
  if (Covers(placed)) return true;
  const QRect inside = placed & area_;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y - placed.top()));
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (((pixels[x - placed.left()] ^ colour) & 0xFFFFFFu) != 0 && !IsSet(x - area_.left(), y - area_.top()))
        return false;
  }
  return true;
}

void InkCover::AddRect(const QRect& r) {
  Inside inside;
  if (!Clip(r, inside)) return;
  ForTiles(inside, false, [this](std::size_t tile, std::uint64_t mask) {
    Fill(tile, mask);
    return true;
  });
}

void InkCover::AddImageLike(const QImage& image, QPoint at, QRgb colour) {
  const QRect placed(at, image.size());
  const QRect inside = placed & area_;
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    const auto* pixels = reinterpret_cast<const QRgb*>(image.constScanLine(y - placed.top()));
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (((pixels[x - placed.left()] ^ colour) & 0xFFFFFFu) == 0) Set(x - area_.left(), y - area_.top());
  }
}

}  // namespace vesk
