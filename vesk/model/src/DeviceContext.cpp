/*
 * Converts between logical units and device pixels under the map modes. Scale turns the mode and
 * the extents into pixels per logical unit with a sign for each axis, and both directions of
 * conversion use it around the window and viewport origins.
 */
#include "vesk/model/DeviceContext.h"

#include <algorithm>
#include <cmath>

namespace vesk {
namespace {

// Logical units per millimetre of the fixed metric and imperial modes.
double UnitsPerMm(int mode) {
  switch (mode) {
    case MM_LOMETRIC: return 10.0;
    case MM_HIMETRIC: return 100.0;
    case MM_LOENGLISH: return 100.0 / 25.4;
    case MM_HIENGLISH: return 1000.0 / 25.4;
    case MM_TWIPS: return 1440.0 / 25.4;
    // Zero tells Scale that the mode has no fixed unit.
    default: return 0.0;
  }
}

double Ratio(int numerator, int denominator) {
  return denominator == 0 ? 1.0 : static_cast<double>(numerator) / denominator;
}

}  // namespace

DeviceContext::DeviceContext(QPainter* painter, double dotsPerInchX, double dotsPerInchY)
    : painter_(painter), dotsPerInchX_(dotsPerInchX), dotsPerInchY_(dotsPerInchY) {}

void DeviceContext::SetMapMode(int mode) {
  mapMode_ = (mode >= MM_TEXT && mode <= MM_ANISOTROPIC) ? mode : MM_TEXT;
}

// The fixed modes have y running up, hence the minus: at 4 pixels per millimetre MM_LOMETRIC gives
// (0.4, -0.4).
DPoint DeviceContext::Scale() const {
  if (const double units = UnitsPerMm(mapMode_); units > 0.0)
    return {PixelsPerMmX() / units, -PixelsPerMmY() / units};
  if (mapMode_ == MM_TEXT) return {1.0, 1.0};
  DPoint s{Ratio(viewportExt_.x, windowExt_.x), Ratio(viewportExt_.y, windowExt_.y)};
  if (mapMode_ == MM_ISOTROPIC) {
    // The smaller magnitude serves both axes and each keeps its sign: (2, -0.5) becomes (0.5,
    // -0.5).
    const double m = std::min(std::fabs(s.x), std::fabs(s.y));
    s = {std::copysign(m, s.x), std::copysign(m, s.y)};
  }
  return s;
}

DevicePoint DeviceContext::LPtoDP(DevicePoint p) const {
  const DPoint s = Scale();
  return {static_cast<int>(std::lround((p.x - windowOrg_.x) * s.x)) + viewportOrg_.x,
          static_cast<int>(std::lround((p.y - windowOrg_.y) * s.y)) + viewportOrg_.y};
}

// Rounding loses detail, so a round trip may miss: at scale 0.4 an offset of 4 maps to 2, which
// comes back as 5.
DevicePoint DeviceContext::DPtoLP(DevicePoint p) const {
  // A viewport without extent maps every logical point to its origin.
  const DPoint s = Scale();
  const auto back = [](int offset, double scale) {
    return scale == 0.0 ? 0 : static_cast<int>(std::lround(offset / scale));
  };
  return {back(p.x - viewportOrg_.x, s.x) + windowOrg_.x, back(p.y - viewportOrg_.y, s.y) + windowOrg_.y};
}

// Maps two corners without normalising, so a negative y scale can put top below bottom.
Rect DeviceContext::LPtoDP(const Rect& r) const {
  const DevicePoint a = LPtoDP(DevicePoint{r.left, r.top});
  const DevicePoint b = LPtoDP(DevicePoint{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

Rect DeviceContext::DPtoLP(const Rect& r) const {
  const DevicePoint a = DPtoLP(DevicePoint{r.left, r.top});
  const DevicePoint b = DPtoLP(DevicePoint{r.right, r.bottom});
  return {a.x, a.y, b.x, b.y};
}

}  // namespace vesk
