/*
 * Builds and combines affine placements: a row-by-row 3x3 linear part and an offset, turning a
 * point p into linear * p + offset.
 */
#include "shared/DxfPlacement.h"

#include <cmath>
#include <numbers>

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

}  // namespace

DxfPlacement DxfPlacement::OfInsert(const Point& insertion, const Point& scales, double rotationDegrees,
                                    const Point& base) {
  const double c = std::cos(rotationDegrees * kRadiansPerDegree);
  const double s = std::sin(rotationDegrees * kRadiansPerDegree);
  DxfPlacement placement;
  placement.linear_ = {c * scales[0], -s * scales[1], 0, s * scales[0], c * scales[1], 0, 0, 0, scales[2]};
  // The offset is not yet set here, so this is the base point scaled and turned. Scales (2, 1, 1),
  // 90 degrees, base (1, 0, 0) and insertion (10, 5, 0) move the base to (0, 2, 0) and give the
  // offset (10, 3, 0).
  const Point moved = placement.Apply(base);
  for (int i = 0; i < 3; ++i) placement.offset_[i] = insertion[i] - moved[i];
  return placement;
}

DxfPlacement DxfPlacement::Then(const DxfPlacement& inner) const {
  DxfPlacement composed;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += linear_[row * 3 + k] * inner.linear_[k * 3 + column];
      composed.linear_[row * 3 + column] = sum;
    }
  // The inner placement acts first, so its offset is a point to this one and gets both linear part
  // and offset.
  composed.offset_ = Apply(inner.offset_);
  return composed;
}

DxfPlacement::Point DxfPlacement::Apply(const Point& point) const {
  Point result = offset_;
  for (int row = 0; row < 3; ++row)
    for (int k = 0; k < 3; ++k) result[row] += linear_[row * 3 + k] * point[k];
  return result;
}

double DxfPlacement::Direction(double degrees) const {
  // Sends a unit vector through the linear part, so mirroring and unequal scales count and the
  // offset does not.
  const double x = std::cos(degrees * kRadiansPerDegree), y = std::sin(degrees * kRadiansPerDegree);
  return std::atan2(linear_[3] * x + linear_[4] * y, linear_[0] * x + linear_[1] * y) / kRadiansPerDegree;
}

double DxfPlacement::PlaneScale() const {
  // Scales 2 and 8 give 4.
  return std::sqrt(std::abs(linear_[0] * linear_[4] - linear_[1] * linear_[3]));
}

bool DxfPlacement::Mirrors() const { return linear_[0] * linear_[4] - linear_[1] * linear_[3] < 0.0; }
