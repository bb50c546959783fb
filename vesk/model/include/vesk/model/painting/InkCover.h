#pragma once

#include <algorithm>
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

  // Adds the pixels a thin line from a to b sets; whether any of them was
  // not covered yet (the line shows). One walk tests and adds: a line that
  // shows is not walked twice.
  [[gnu::always_inline]] bool CoverLine(QPoint a, QPoint b) {
    // Most lines a band tests (an outline's segments beyond it, sightings
    // under thick ink) are answered by their box where they are tested,
    // without a call.
    Inside box;
    return LineBox(a, b, box) && !BoxTilesFull(box) && AddWalked(a, b);
  }

  void AddRect(const QRect& r);
  // The pixels of the placed image whose colour is `colour`: those a raster
  // operation with it sets whatever lay under them.
  void AddImageLike(const QImage& image, QPoint at, QRgb colour);

private:
  // Pixels are kept in tiles of 8 x 8, a bit each, row by row in a tile's
  // word: a band of a large picture stays in the fastest cache while
  // thousands of lines are walked across it, and a line crossing tiles that
  // are wholly covered is passed over eight pixels at a time. Pixels (x, y)
  // from the area's top-left corner; those of the last tiles beyond the
  // area are covered from the start.
  std::uint64_t& Tile(std::int64_t x, std::int64_t y) {
    return covered_[static_cast<std::size_t>((y >> 3) * tilesWide_ + (x >> 3))];
  }
  std::uint64_t Tile(std::int64_t x, std::int64_t y) const {
    return covered_[static_cast<std::size_t>((y >> 3) * tilesWide_ + (x >> 3))];
  }
  static std::uint64_t Bit(std::int64_t x, std::int64_t y) { return std::uint64_t{1} << ((y & 7) << 3 | (x & 7)); }
  bool IsSet(std::int64_t x, std::int64_t y) const { return (Tile(x, y) & Bit(x, y)) != 0; }
  void Set(std::int64_t x, std::int64_t y) { Fill(static_cast<std::size_t>((y >> 3) * tilesWide_ + (x >> 3)), Bit(x, y)); }
  // Sets the bits of the mask in the tile, noting the tile once it is full.
  void Fill(std::size_t tile, std::uint64_t mask) {
    std::uint64_t& word = covered_[tile];
    const bool wasFull = word == ~std::uint64_t{0};
    if ((word |= mask) != ~std::uint64_t{0} || wasFull) return;
    const std::size_t ty = tile / static_cast<std::size_t>(tilesWide_);
    const std::size_t tx = tile % static_cast<std::size_t>(tilesWide_);
    full_[ty * static_cast<std::size_t>(fullWordsWide_) + tx / 64] |= std::uint64_t{1} << (tx % 64);
  }
  // A box's pixels inside the area, from the area's top-left corner, both
  // corners included.
  struct Inside {
    int left;
    int top;
    int right;
    int bottom;
  };
  // The part of the box with these corners (device pixels) inside the area;
  // false when there is none. Asked for every segment of every outline a
  // band meets: plain integers, no call into the rectangle's library code.
  bool Clip(int left, int top, int right, int bottom, Inside& inside) const;
  bool Clip(const QRect& r, Inside& inside) const;
  // The part inside the area of the box from a to b; false when there is none.
  bool LineBox(QPoint a, QPoint b, Inside& box) const {
    return Clip(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y()), box);
  }
  // Whether the tiles first .. last of a row of tiles are all full.
  bool TilesFull(std::int64_t ty, std::int64_t first, std::int64_t last) const;
  // Whether every tile the box meets is full.
  bool BoxTilesFull(const Inside& box) const;
  // Calls `visit(x, y)` for the pixels of the line from a to b inside the
  // area that are not covered, in order along it, until it returns false;
  // whether it never did. Runs of pixels on wholly covered tiles are passed
  // over without a look at each. The full tiles under the line's box are
  // looked at before, by the caller.
  template <class Visit>
  bool WalkUncovered(QPoint a, QPoint b, Visit&& visit) const;
  // CoverLine's walk, for a line whose box meets the area off full tiles.
  bool AddWalked(QPoint a, QPoint b);
  // Calls `each(tile, mask)` for the tiles the box meets, with the bits of
  // its pixels in each, until it returns false; whether it never did. With
  // `skipFullRows`, a row of tiles that are all full is passed over.
  template <class EachWord>
  bool ForTiles(const Inside& box, bool skipFullRows, EachWord&& each) const;

  QRect area_;
  std::int64_t tilesWide_ = 0;
  std::vector<std::uint64_t> covered_;
  // A bit a tile, set once the tile is full, 64 tiles a word, a row of
  // tiles after another: a box over thousands of covered pixels (a name, an
  // ellipse, a sighting's extent) is tested a few words a row of tiles.
  std::int64_t fullWordsWide_ = 0;
  std::vector<std::uint64_t> full_;
};

inline bool InkCover::Clip(int left, int top, int right, int bottom, Inside& inside) const {
  inside.left = std::max(left, area_.left()) - area_.left();
  inside.top = std::max(top, area_.top()) - area_.top();
  inside.right = std::min(right, area_.right()) - area_.left();
  inside.bottom = std::min(bottom, area_.bottom()) - area_.top();
  return inside.left <= inside.right && inside.top <= inside.bottom;
}

inline bool InkCover::TilesFull(std::int64_t ty, std::int64_t first, std::int64_t last) const {
  const std::uint64_t* row = full_.data() + ty * fullWordsWide_;
  const std::int64_t firstWord = first >> 6;
  const std::int64_t lastWord = last >> 6;
  const std::uint64_t head = ~std::uint64_t{0} << (first & 63);
  const std::uint64_t tail = ~std::uint64_t{0} >> (63 - (last & 63));
  if (firstWord == lastWord) return (row[firstWord] & head & tail) == (head & tail);
  if ((row[firstWord] & head) != head || (row[lastWord] & tail) != tail) return false;
  for (std::int64_t w = firstWord + 1; w < lastWord; ++w)
    if (row[w] != ~std::uint64_t{0}) return false;
  return true;
}

inline bool InkCover::BoxTilesFull(const Inside& box) const {
  const int firstColumn = box.left >> 3;
  const int lastColumn = box.right >> 3;
  const int lastRow = box.bottom >> 3;
  if (firstColumn >> 6 == lastColumn >> 6) {
    // Most boxes (an outline's segment, a symbol) lie in one word of a row.
    const std::uint64_t mask = (~std::uint64_t{0} << (firstColumn & 63)) & (~std::uint64_t{0} >> (63 - (lastColumn & 63)));
    const std::uint64_t* word = full_.data() + (box.top >> 3) * fullWordsWide_ + (firstColumn >> 6);
    for (int ty = box.top >> 3; ty <= lastRow; ++ty, word += fullWordsWide_)
      if ((*word & mask) != mask) return false;
    return true;
  }
  for (int ty = box.top >> 3; ty <= lastRow; ++ty)
    if (!TilesFull(ty, firstColumn, lastColumn)) return false;
  return true;
}

}  // namespace vesk
