/*
 * Small conversions that drawing code shares: font heights between points and device units, text
 * and marker drawing, and lengths between four units. Font heights go through one rounding
 * routine. Text drawing changes the context's font and colour only for the call and then puts back
 * what it replaced.
 */
#include "vesk/model/painting/InterfaceHelpers.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "shared/stdstring.h"

namespace vesk {
namespace {

// a x b / c rounded half away from zero, as the platform's MulDiv.
int MulDiv(int a, int b, int c) {
  // Also keeps the division below from running with a zero divisor.
  if (c == 0) return -1;
  const std::int64_t product = static_cast<std::int64_t>(a) * b;
  const double quotient = static_cast<double>(product) / c;
  return static_cast<int>(std::lround(quotient));
}

}  // namespace

// The scaled point size is cut to a whole number before conversion: 10 points at scale 1.25 become
// 12, which at 96 dpi gives 16. The sign of the height survives, so -12 gives -16.
LogFont FontHeightFromPoints(const DeviceContext& dc, const LogFont& font, double scale) {
  LogFont scaled = font;
  const int points = static_cast<int>(std::trunc(font.height * scale));
  scaled.height = -MulDiv(-points, dc.LogPixelsY(), 72);
  // In the scalable mapping modes a printer context works in logical units, so the device height
  // is turned back into those.
  if (dc.IsPrinting() && dc.GetMapMode() >= MM_ISOTROPIC)
    scaled.height = dc.DPtoLPSize({0, scaled.height}).y;
  return scaled;
}

void DrawTextWithFont(DeviceContext& dc, int x, int y, std::string_view text, const LogFont* font,
                      Colour colour, double scale) {
  // A null font or a colour of 0 means that the context's current one is used, and then there is
  // nothing to restore afterwards.
  const LogFont previousFont = font ? dc.SelectFont(FontHeightFromPoints(dc, *font, scale)) : LogFont{};
  const Colour previousColour = colour != 0 ? dc.SetTextColor(colour) : 0;
  dc.TextOut(x, y, text);
  if (colour != 0) dc.SetTextColor(previousColour);
  if (font) dc.SelectFont(previousFont);
}

void ResetDeviceMapping(DeviceContext& dc) {
  dc.SetViewportOrg({0, 0});
  dc.SetWindowOrg({0, 0});
  dc.SetMapMode(MM_TEXT);
}

int ScreenHeightFromPoints(int height, int dpi) { return -MulDiv(-height, dpi, 72); }

// The inverse of ScreenHeightFromPoints up to rounding: 10 points at 96 dpi give 13, and 13 gives
// 9.75, rounded to 10.
int PointsFromScreenHeight(int height, int dpi) { return -MulDiv(-height, 72, dpi); }

// Two lines crossing at p, reaching dx to the left and right and dy up and down.
void DrawLineRect(DeviceContext& dc, DevicePoint p, int dx, int dy, Colour colour) {
  dc.DrawLine({p.x - dx, p.y}, {p.x + dx, p.y}, colour);
  dc.DrawLine({p.x, p.y - dy}, {p.x, p.y + dy}, colour);
}

// A line height of 20 leaves 2 clear and a symbol of 16; below 8 nothing is left clear.
LegendSymbolPlace PlaceLegendSymbol(int lineHeight) {
  const int clear = lineHeight / 8;
  return {clear, lineHeight - 2 * clear};
}

double UnitFactor(int from, int to) {
  // As the unit table was always written, not as exact quotients.
  static constexpr double factors[4][4] = {
      {1.0, 1000.0, 3.280839895013, 39.370078740157},
      {0.001, 1.0, 0.003280839895, 0.03937007874},
      {0.3048, 304.8, 1.0, 12.0},
      {0.0254, 25.4, 0.083333333333, 1.0}};
  // An unknown unit leaves values unscaled.
  if (from < 0 || from > 3 || to < 0 || to > 3) return 1.0;
  return factors[from][to];
}

// A factor of 0.001 gives k = 3 and steps of 10^6; 0.3048 gives k = 1 and 10^4. The 1e-9 keeps a
// logarithm a hair above a whole number from adding a decimal.
UnitConversion::UnitConversion(int from, int to) : factor_(UnitFactor(from, to)) {
  // Into a unit 10^k times the size of `from` (k rounded up): 3 + k decimals.
  const int extraDecimals = factor_ < 1.0 ? static_cast<int>(std::ceil(-std::log10(factor_) - 1e-9)) : 0;
  steps_ = std::pow(10.0, 3 + extraDecimals);
}

// With factor 0.001, 1.23456 becomes 1234.56 steps, rounded to 1235, so 0.001235. NaN fails the
// comparison and takes the unrounded way too.
double UnitConversion::Convert(double value) const {
  const double scaled = value * factor_ * steps_;
  // Past 2^52 steps every double is whole already.
  if (!(std::fabs(scaled) < 0x1p52)) return value * factor_;
  return std::round(scaled) / steps_;
}

// Rounds by printing and reading back, so the result matches what the user sees: 3.14159 with
// "%.2f" gives 3.14. The format must take one double.
double RoundToFormat(const char* format, double value) {
  CStdString text;
  text.Format(format, value);
  const char* begin = text.c_str();
  // std::from_chars accepts neither leading blanks nor a plus sign, which a format may print.
  const char* end = begin + text.size();
  while (begin != end && (*begin == ' ' || *begin == '+')) ++begin;
  double shown = 0.0;
  const auto [stop, error] = std::from_chars(begin, end, shown);
  // Text that does not start with a number gives back the value unchanged.
  return error == std::errc() && stop != begin ? shown : value;
}

}  // namespace vesk
