/*
 * Scales fonts to a device and draws text and crossed lines on it, putting back the font and
 * colour it changed.
 */
#include "vesk/model/InterfaceHelpers.h"

#include <cmath>
#include <cstdint>

namespace vesk {
namespace {

// a x b / c rounded half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c) {
  if (c == 0) return -1;
  // The product is formed in 64 bits, since two ints can overflow 32.
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const double quotient = static_cast<double>(product) / c;
  return static_cast<int>(std::lround(quotient));
}

}  // namespace

LogFont FontHeightFromPoints(const DeviceContext& dc, const LogFont& font, double scale) {
  LogFont scaled = font;
  // The height is scaled and cut to whole points before the change to pixels: 10 points at 96 dpi
  // give 960 / 72 = 13.33, so 13.
  const int points = static_cast<int>(std::trunc(font.height * scale));
  scaled.height = -MulDiv(-points, dc.LogPixelsY(), 72);
  if (dc.IsPrinting() && dc.GetMapMode() >= MM_ISOTROPIC)
    scaled.height = dc.DPtoLPSize({0, scaled.height}).y;
  return scaled;
}

// Colour 0 and a null font leave the device's own setting in place, so nothing is restored for
// them.
void DrawTextWithFont(DeviceContext& dc, int x, int y, std::string_view text, const LogFont* font,
                      Colour colour, double scale) {
  const LogFont previousFont = font ? dc.SelectFont(FontHeightFromPoints(dc, *font, scale)) : LogFont{};
  const Colour previousColour = colour != 0 ? dc.SetTextColor(colour) : 0;
  dc.TextOut(x, y, text);
  if (colour != 0) dc.SetTextColor(previousColour);
  if (font) dc.SelectFont(previousFont);
}

// Draws a cross centred on p; dx and dy are half its width and height.
void DrawLineRect(DeviceContext& dc, DevicePoint p, int dx, int dy, Colour colour) {
  dc.DrawLine({p.x - dx, p.y}, {p.x + dx, p.y}, colour);
  dc.DrawLine({p.x, p.y - dy}, {p.x, p.y + dy}, colour);
}

}  // namespace vesk
