#pragma once

#include <array>
#include <numbers>

namespace vesk {

// Angles here are in degrees.

inline constexpr double radiansPerDegree = std::numbers::pi / 180.0;

// Whether `a` lies in the range running from `from` upwards to `to`, wrapping
// past 360 when `from` >= `to`; a non-exclusive test also accepts both ends.
bool AngleInRange(double a, double from, double to, bool exclusive);
// b - a, plus 360 when negative.
double AngleDifference(double a, double b);
// a + b, minus 360 when over 360 (exactly 360 stays).
double AngleSum(double a, double b);
// a / x, or 0 when |x| < 1e-6.
double SafeDivide(double a, double x);

// sin(i x 15 degrees) for i = 0..23, computed once.
const std::array<double, 24>& SineTable();

}  // namespace vesk
