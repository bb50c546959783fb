#include "project/rotation.h"

#include <cmath>
#include <limits>
#include <numbers>

void rotation_matrix(double a1, double a2, double a3, double m[3][3]) {
  const double c1 = std::cos(a1), s1 = std::sin(a1);
  const double c2 = std::cos(a2), s2 = std::sin(a2);
  const double c3 = std::cos(a3), s3 = std::sin(a3);
  m[0][0] = c2 * c3;
  m[0][1] = c2 * s3;
  m[0][2] = -s2;
  m[1][0] = s1 * s2 * c3 - c1 * s3;
  m[1][1] = c1 * c3 + s1 * s2 * s3;
  m[1][2] = s1 * c2;
  m[2][0] = s1 * s3 + c1 * s2 * c3;
  m[2][1] = c1 * s2 * s3 - s1 * c3;
  m[2][2] = c1 * c2;
}

int matrix_to_angles(const double m[3][3], double& a1, double& a2, double& a3) {
  const double angle3 = std::atan2(m[0][1], m[0][0]);
  const double c3 = std::cos(angle3), s3 = std::sin(angle3);
  // Divide by the larger of c3 and s3 to recover cos a2 without losing digits.
  const double angle2 = std::fabs(c3) > 0.2 ? std::atan2(-m[0][2], m[0][0] / c3)
                                            : std::atan2(-m[0][2], m[0][1] / s3);
  double angle1;
  if (std::fabs(std::cos(angle2)) > 0.1) {
    angle1 = std::atan2(m[1][2], m[2][2]);
  } else {
    // Near the gimbal position a1 follows from the second row instead.
    const double s2 = std::sin(angle2);
    const double g = s2 * (s3 * s3 + c3 * c3);
    if (std::fabs(g) < 1e-5) return 1;
    angle1 = std::atan2((s3 * m[1][1] + c3 * m[1][0]) / g,
                        s2 * (c3 * m[1][1] - s3 * m[1][0]) / g);
  }
  a1 = angle1;
  a2 = angle2;
  a3 = angle3;
  return 0;
}

namespace {

// a b - c c with one rounding: the products' own rounding errors are taken
// back, so that two nearly equal products do not cancel into noise.
double determinant(double a, double b, double c) {
  const double cc = c * c;
  const double cc_error = std::fma(-c, c, cc);
  return std::fma(a, b, -cc) + cc_error;
}

}  // namespace

bool ellipse_axes(double a, double b, double c, double& major, double& minor, double& phi) {
  phi = std::atan2(2.0 * c, a - b) / 2.0;
  phi = phi >= 0.0 ? std::numbers::pi - phi : -phi;
  const double root = std::hypot(a - b, 2.0 * c);
  // The sum of two non-negative values: no digits cancel here. The minor
  // half-axis squared, (a + b - root) / 2, would lose them all on a thin
  // ellipse; it is the determinant over this one instead.
  const double major_half = (a + b + root) / 2.0;
  const double det = determinant(a, b, c);
  // How far the determinant may move when each entry moves by its last
  // digit alone.
  const double det_rounding = std::numeric_limits<double>::epsilon() * (std::fabs(a * b) + c * c);
  const bool told = !(a > 0.0 && b > 0.0 && det <= det_rounding);
  const double minor_half = told && major_half > 0.0 ? det / major_half : 0.0;
  major = major_half > 1e-14 ? std::sqrt(major_half) : 0.0;
  minor = minor_half > 1e-14 ? std::sqrt(minor_half) : 0.0;
  return told;
}
