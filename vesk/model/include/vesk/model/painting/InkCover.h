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

  // Adds the pixels a thin line from a to b sets; whether any of them was
  // not covered yet (the line shows). One walk tests and adds: a line that
  // shows is not walked twice.
  bool CoverLine(QPoint a, QPoint b);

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
  // Whether the tiles first .. last of a row of tiles are all full.
  bool TilesFull(std::int64_t ty, std::int64_t first, std::int64_t last) const;
  // Whether every tile the box meets is full.
  bool BoxTilesFull(const Inside& box) const;
  // Calls `visit(x, y)` for the pixels of the line from a to b inside the
  // area that are not covered, in order along it, until it returns false;
  // whether it never did. Runs of pixels on wholly covered tiles are passed
  // over without a look at each.
  template <class Visit>
  bool WalkUncovered(QPoint a, QPoint b, Visit&& visit) const;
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

}  // namespace vesk
