#include "project/rotation.h"

#include <cmath>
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

void ellipse_axes(double a, double b, double c, double& major, double& minor, double& phi) {
  phi = std::atan2(2.0 * c, a - b) / 2.0;
  phi = phi >= 0.0 ? std::numbers::pi - phi : -phi;
  const double square = (a - b) * (a - b) + 4.0 * c * c;
  const double root = square > 0.0 ? std::sqrt(square) : 0.0;
  const double major_half = (a + b + root) / 2.0;
  const double minor_half = (a + b - root) / 2.0;
  major = major_half > 1e-14 ? std::sqrt(major_half) : 0.0;
  minor = minor_half > 1e-14 ? std::sqrt(minor_half) : 0.0;
}
