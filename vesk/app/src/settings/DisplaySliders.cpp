/*
 * Converts between slider positions and boundary spans or origins. Spans use a decade scale in
 * millimetres, origins a linear scale relative to the range, and converting to a position
 * truncates, so a round trip can lose detail.
 */
#include "vesk/app/settings/DisplaySliders.h"

#include <algorithm>
#include <cmath>

#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {
namespace {

constexpr int millimetres = 1;

}  // namespace

double SpanFromSlider(int position, int unit) {
  // Integer division picks the decade and the remainder the step: position 31 gives 1000 * 2 =
  // 2000 mm, then converted to the unit.
  return UnitFactor(millimetres, unit) * std::pow(10.0, position / 10) * (position % 10 + 1);
}

int SliderFromSpan(double span, int unit) {
  const double b = UnitFactor(unit, millimetres) * span;
  // A zero span has no logarithm; below 1 mm is the slider's first step.
  if (!std::isfinite(b) || b < 1.0) return 0;
  const double k = std::trunc(std::log10(b));
  const double p = 10.0 * k + std::trunc(b / std::pow(10.0, k) - 1.0);
  return static_cast<int>(std::clamp(p, 0.0, static_cast<double>(spanSliderMaximum)));
}

double OriginFromSlider(int position, bool horizontal, double range, int maximum) {
  const double m = maximum;
  // Origins run from -2 to +1 times the range, with the horizontal slider reversed. With maximum
  // 100, position 50 gives -0.5 * range either way, a boundary centred on zero.
  return horizontal ? range * (3.0 * (m - position) / m - 2.0) : range * (3.0 * position / m - 2.0);
}

int SliderFromOrigin(double value, bool horizontal, double range, int maximum) {
  const double ratio = range != 0.0 && std::isfinite(range) && std::isfinite(value) ? value / range : 0.0;
  const double q = std::clamp(std::trunc((ratio + 2.0) * maximum / 3.0), 0.0,
                              static_cast<double>(maximum));
  const int position = static_cast<int>(q);
  return horizontal ? maximum - position : position;
}

}  // namespace vesk
