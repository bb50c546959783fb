/*
 * Paints small symbol bitmaps in memory from letter grids, where one letter is one pixel. ArtOf
 * ties an id to its grid, and both the painting and the size query go through it, so the two
 * agree. SymbolBitmap paints the table on its first call and afterwards hands out references into
 * it. Ids 307 to 309 reuse the grids of 300 to 302 as black and white masks.
 */
#include "vesk/model/painting/SymbolBitmaps.h"

#include <QImage>
#include <array>
#include <span>
#include <string_view>

namespace vesk {
namespace {

// Pixel art: '.' transparent, letters colours (see ArtColour).
constexpr std::string_view stationArt[] = {
    "....GGGGGG....", "...GWWWWWWG...", "...GWWWWWWG...", "....GGGGGG....",
    "......GG......", ".....G..G.....", "....G....G....", "...G......G...",
    "..G........G..", ".G..........G.", "G............G",
};
constexpr std::string_view pointArt[] = {
    "...RRRRR...", ".RRWWRWWRR.", ".RWWWRWWWR.", "RWWWWRWWWWR", "RRRRRRRRRRR",
    "RWWWWRWWWWR", ".RWWWRWWWR.", ".RRWWRWWRR.", "...RRRRR...",
};
constexpr std::string_view fixedPointArt[] = {
    "...RRRRR...", ".RRWWRWWRR.", ".RWWWRWWWR.", "RWWWCCCWWWR", "RRRRCCCRRRR",
    "RWWWCCCWWWR", ".RWWWRWWWR.", ".RRWWRWWRR.", "...RRRRR...",
};
constexpr std::string_view scaleBarArt[] = {
    "RRRRR.........RRRRR", "RYYYR.........RYYYR", "RYYYR.........RYYYR",
    "RYYYR.........RYYYR", "RYYYR.........RYYYR", "RYYYR.........RYYYR",
    "RYYYR.........RYYYR", "RYYYR.........RYYYR", "RRRRR.........RRRRR",
};

QRgb ArtColour(char c) {
  switch (c) {
    case 'G': return qRgb(0, 255, 0);
    case 'R': return qRgb(255, 0, 0);
    case 'W': return qRgb(255, 255, 255);
    case 'Y': return qRgb(255, 255, 0);
    case 'C': return qRgb(0, 255, 255);
    default: return qRgb(0, 0, 0);
  }
}

std::span<const std::string_view> ArtOf(int id) {
  switch (id) {
    case 300:
    case 307: return pointArt;
    case 301:
    case 308: return scaleBarArt;
    case 302:
    case 309: return stationArt;
    case 304: return fixedPointArt;
    default: return {};
  }
}

// The bitmap drawn from its art, pixel by pixel.
QImage PaintedBitmap(int id) {
  const std::span<const std::string_view> art = ArtOf(id);
  if (art.empty()) return {};
  // ANDing the mask onto a picture and then ORing the coloured bitmap leaves the picture where the
  // art has '.': white keeps it and black adds nothing. Elsewhere the mask clears the pixel to
  // black and the OR puts in the colour.
  const bool mask = id >= 307;
  // The first row sets the width for the whole grid, so the rows of one art must be equally long:
  // the loop indexes each by that width.
  QImage image(static_cast<int>(art[0].size()), static_cast<int>(art.size()), QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const bool opaque = art[y][x] != '.';
      const QRgb colour = mask ? (opaque ? qRgb(0, 0, 0) : qRgb(255, 255, 255))
                               : (opaque ? ArtColour(art[y][x]) : qRgb(0, 0, 0));
      image.setPixel(x, y, colour);
    }
  return image;
}

constexpr int firstId = 300;
constexpr int lastId = 309;

}  // namespace

const QImage& SymbolBitmap(int id) {
  // Every object draws two of them: they are painted once.
  static const std::array<QImage, lastId - firstId + 1> bitmaps = [] {
    std::array<QImage, lastId - firstId + 1> painted;
    // Ids without art, such as 303, get a null image, which keeps the index i - firstId valid for
    // the whole range.
    for (int i = firstId; i <= lastId; ++i) painted[i - firstId] = PaintedBitmap(i);
    return painted;
  }();
  static const QImage none;
  return id >= firstId && id <= lastId ? bitmaps[id - firstId] : none;
}

// Answers from the grid without painting: 302 gives 14 by 11. An id without art gives a default
// DevicePoint.
DevicePoint SymbolBitmapSize(int id) {
  const std::span<const std::string_view> art = ArtOf(id);
  if (art.empty()) return {};
  return {static_cast<int>(art[0].size()), static_cast<int>(art.size())};
}

}  // namespace vesk
