#include "vesk/model/items/Geometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vesk {

Rect Rect::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

bool Rect::Contains(DevicePoint p) const {
  const Rect r = Normalized();
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  constexpr double low = std::numeric_limits<int>::min();
  constexpr double high = std::numeric_limits<int>::max();
  return static_cast<int>(std::trunc(std::clamp(value, low, high)));
}

}  // namespace vesk
