/*
 * Does angle arithmetic in degrees on a circle of 360, and adds a division guarded against tiny
 * divisors and a sine table in steps of 15 degrees.
 */
#include "vesk/model/painting/AngleMath.h"

#include <cmath>
#include <numbers>

namespace vesk {

bool AngleInRange(double a, double from, double to, bool exclusive) {
  // If from is not below to, the range runs through zero: from 350 to 10, both 355 and 5 are
  // inside.
  const bool inside = from < to ? (from < a && a < to) : (a > from || a < to);
  return inside || (!exclusive && (a == from || a == to));
}

double AngleDifference(double a, double b) {
  const double d = b - a;
  // From 350 to 10 the difference is -340, which becomes 20.
  return d < 0.0 ? d + 360.0 : d;
}

double AngleSum(double a, double b) {
  const double s = a + b;
  // 350 and 20 give 10, but a sum of exactly 360 stays 360.
  return s > 360.0 ? s - 360.0 : s;
}

double SafeDivide(double a, double x) { return std::fabs(x) >= 1e-6 ? a / x : 0.0; }

const std::array<double, 24>& SineTable() {
  static const std::array<double, 24> table = [] {
    std::array<double, 24> values{};
    for (int i = 0; i < 24; ++i) values[i] = std::sin(i * 15.0 * std::numbers::pi / 180.0);
    return values;
  }();
  return table;
}

}  // namespace vesk
