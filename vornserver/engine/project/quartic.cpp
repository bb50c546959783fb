#include <algorithm>
#include <cmath>

#include "project/closephoto.h"

namespace {

// The largest real root of z^3 + a z^2 + b z + c.
double largest_cubic_root(double a, double b, double c) {
  const double p = b - a * a / 3.0;
  const double q = 2.0 * a * a * a / 27.0 - a * b / 3.0 + c;
  const double disc = q * q / 4.0 + p * p * p / 27.0;
  double z;
  if (disc > 0.0) {
    const double root = std::sqrt(disc);
    z = std::cbrt(-q / 2.0 + root) + std::cbrt(-q / 2.0 - root);
  } else if (p < 0.0) {
    const double cosine = std::clamp(3.0 * q / (2.0 * p) * std::sqrt(-3.0 / p), -1.0, 1.0);
    z = 2.0 * std::sqrt(-p / 3.0) * std::cos(std::acos(cosine) / 3.0);
  } else {
    z = 0.0;  // triple root
  }
  double x = z - a / 3.0;
  for (int i = 0; i < 3; ++i) {
    const double f = ((x + a) * x + b) * x + c;
    const double df = (3.0 * x + 2.0 * a) * x + b;
    if (df == 0.0 || !std::isfinite(x - f / df)) break;
    x -= f / df;
  }
  return x;
}

// Newton steps on t^4 + a t^3 + b t^2 + c t + d from `t`; they sharpen a root
// that the closed forms leave with rounding errors.
double polish(double a, double b, double c, double d, double t) {
  for (int i = 0; i < 3; ++i) {
    const double f = (((t + a) * t + b) * t + c) * t + d;
    const double df = ((4.0 * t + 3.0 * a) * t + 2.0 * b) * t + c;
    if (df == 0.0) break;
    const double next = t - f / df;
    if (!std::isfinite(next)) break;
    t = next;
  }
  return t;
}

// Real roots of y^2 + b y + c; a discriminant lost to rounding counts as 0.
int quadratic(double b, double c, double scale, double* roots) {
  double disc = b * b - 4.0 * c;
  if (disc < 0.0 && disc > -1e-12 * scale) disc = 0.0;
  if (disc < 0.0) return 0;
  const double root = std::sqrt(disc);
  roots[0] = (-b + root) / 2.0;
  roots[1] = (-b - root) / 2.0;
  return 2;
}

}  // namespace

int solve_quartic(double a, double b, double c, double d, double roots[4]) {
  // Depressed quartic y^4 + p y^2 + q y + r, t = y - a/4.
  const double shift = a / 4.0;
  const double p = b - 3.0 * a * a / 8.0;
  const double q = a * a * a / 8.0 - a * b / 2.0 + c;
  const double r = -3.0 * a * a * a * a / 256.0 + a * a * b / 16.0 - a * c / 4.0 + d;
  const double scale = 1.0 + p * p + std::fabs(r) + std::fabs(q);
  // Ferrari: (y^2 + p/2 + m)^2 = 2m y^2 - q y + m^2 + m p + p^2/4 - r is a
  // perfect square for a root m > 0 of the resolvent cubic, which exists
  // because the cubic is -q^2/8 < 0 at 0.
  const bool biquadratic = std::fabs(q) <= 1e-14 * scale;
  const double m = biquadratic ? 0.0 : largest_cubic_root(p, p * p / 4.0 - r, -q * q / 8.0);
  double y[4];
  int count = 0;
  if (biquadratic || !(m > 0.0)) {
    // Biquadratic: y^2 = u for each real u >= 0.
    double u[2];
    if (quadratic(p, r, scale, u) == 2)
      for (double v : u) {
        if (v < 0.0 && v > -1e-12 * scale) v = 0.0;
        if (v < 0.0) continue;
        y[count++] = std::sqrt(v);
        y[count++] = -std::sqrt(v);
      }
  } else {
    const double root = std::sqrt(2.0 * m);
    count += quadratic(-root, p / 2.0 + m + q / (2.0 * root), scale, y);
    count += quadratic(root, p / 2.0 + m - q / (2.0 * root), scale, y + count);
  }
  for (int i = 0; i < count; ++i) roots[i] = polish(a, b, c, d, y[i] - shift);
  return count;
}
