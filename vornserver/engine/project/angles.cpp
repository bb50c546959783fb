#include "project/project.h"

// Horizontal circle readings grow clockwise; engine angles grow counter-clockwise
// in (-pi, pi]. Invalid readings map onto values no valid reading yields: 2*pi
// for directions, pi for zenith angles. The markers are formed as 2*pi and pi
// themselves, since 400*(pi/200) need not round to the same double. A reading
// that is not a number is invalid too.

double project::rawtoh(int kind, double value) const {
  const double f = pi / 200.0;
  if (kind != 1) return value * f;
  if (!(value >= 0.0 && value < 400.0)) return 2.0 * pi;
  if (value == 0.0) return 0.0;
  if (value < 200.0) return -value * f;
  return (400.0 - value) * f;
}

double project::rawtov(int kind, double value) const {
  const double f = pi / 200.0;
  if (kind != 1) return value * f;
  if (!(value >= 0.0 && value <= 200.0)) return pi;
  return (100.0 - value) * f;
}

double project::htoraw(int kind, double angle) const {
  const double g = 200.0 / pi;
  if (kind == 2) return -angle;
  if (kind != 1) return angle * g;
  if (angle < 0.0) return -angle * g;
  if (angle > 0.0 && angle < pi) return (2.0 * pi - angle) * g;
  return angle * g;
}

double project::vtoraw(int kind, double angle) const {
  const double g = 200.0 / pi;
  if (kind == 2) return -angle;
  if (kind != 1) return angle * g;
  return (pi / 2.0 - angle) * g;
}
