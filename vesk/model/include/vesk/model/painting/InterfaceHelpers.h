#pragma once

#include <string_view>

#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/LogFont.h"

namespace vesk {

// A copy of a stored font (negated points in `height`) with its height in
// logical units of the context: -MulDiv(-trunc(height x scale), LOGPIXELSY, 72),
// and converted from device to logical units when a printing context maps
// isotropically or anisotropically.
LogFont FontHeightFromPoints(const DeviceContext& dc, const LogFont& font, double scale);

// One line of text at logical (x, y) in the scaled font (the context's own
// font when none is given) and colour (the context's when 0); the context's
// font and text colour are as before afterwards.
void DrawTextWithFont(DeviceContext& dc, int x, int y, std::string_view text, const LogFont* font,
                      Colour colour, double scale);

// Viewport origin (0, 0), window origin (0, 0), then MM_TEXT.
void ResetDeviceMapping(DeviceContext& dc);

// The stored font's height (negated points) in pixels of a screen of `dpi`
// dots per inch, and back: the font dialog works in screen pixels.
int ScreenHeightFromPoints(int height, int dpi);
int PointsFromScreenHeight(int height, int dpi);

// A cross 2 dx wide and 2 dy high centred on logical point p.
void DrawLineRect(DeviceContext& dc, DevicePoint p, int dx, int dy, Colour colour);

// Where a legend entry's symbol stands on a line of text `lineHeight` high:
// its top below the line's and its height. An eighth of the line stays clear
// above and below, so that symbols on lines one below the other never meet.
struct LegendSymbolPlace {
  int top;
  int height;
};
LegendSymbolPlace PlaceLegendSymbol(int lineHeight);

// The factor that turns a length in unit `from` into unit `to` (0 metre,
// 1 millimetre, 2 foot, 3 inch); 1 when either code is outside 0-3.
double UnitFactor(int from, int to);

// A coordinate taken from one length unit into another: multiplied by the
// UnitFactor and rounded, half away from zero, to three decimals of the
// smaller of the two units (millimetres into metres keep six decimals), so
// that converting back restores every value of three decimals there.
class UnitConversion {
public:
  UnitConversion(int from, int to);
  double Factor() const { return factor_; }
  double Convert(double value) const;

private:
  double factor_;
  double steps_;  // rounding steps per unit `to`
};

// The value as the printf format (for one double) shows it, read back; the
// value itself when the text does not begin with a number.
double RoundToFormat(const char* format, double value);

}  // namespace vesk
