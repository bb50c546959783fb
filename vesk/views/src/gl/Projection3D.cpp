/*
 * Works out the 3-D projection's bounds: an extent becomes one half size, which is then stretched
 * along the view's longer side to keep shapes in proportion.
 */
#include "vesk/views/Projection3D.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace vesk {
namespace {

constexpr float minimumPerspectiveNear = 0.1F;
constexpr float fallbackHalfSize = 6.0F;

}  // namespace

float ProjectionHalfSize(const std::array<double, 6>& extent) {
  float largest = -1.0F;
  for (const double bound : extent) {
    const double size = std::fabs(bound);
    if (!std::isfinite(size) || size >= FLT_MAX) continue;
    largest = std::max(largest, static_cast<float>(size));
  }
  if (largest < 0.0F) return fallbackHalfSize;
  // For ordinary sizes this lies above the largest bound: 7 and 7.2 both give 8.
  return std::trunc(largest) + 1.0F;
}

ViewingVolume ProjectionVolume(float h, double aspect, bool orthographic, float nearPlane,
                               float farPlane) {
  ViewingVolume volume;
  // With h = 6, an aspect of 1.5 gives 18 by 12 and one of 0.5 gives 12 by 24.
  if (aspect >= 1.0) {
    volume.left = -h * aspect;
    volume.right = h * aspect;
    volume.bottom = -h;
    volume.top = h;
  } else {
    volume.left = -h;
    volume.right = h;
    volume.bottom = -h / aspect;
    volume.top = h / aspect;
  }
  // A frustum needs 0 < near < far, so 0 and 0 become 0.1 and 1.1.
  if (!orthographic) {
    nearPlane = std::max(nearPlane, minimumPerspectiveNear);
    farPlane = std::max(farPlane, nearPlane + 1.0F);
  } else if (farPlane == nearPlane) {
    farPlane = nearPlane + 1.0F;
  }
  volume.nearPlane = nearPlane;
  volume.farPlane = farPlane;
  return volume;
}

}  // namespace vesk
