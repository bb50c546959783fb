/*
 * Orders a rectangle's edges and tests whether a point lies inside it.
 */
#include "vesk/model/items/Geometry.h"

#include <algorithm>

namespace vesk {

Rect Rect::Normalized() const {
  return {std::min(left, right), std::min(top, bottom), std::max(left, right),
          std::max(top, bottom)};
}

bool Rect::Contains(DevicePoint p) const {
  const Rect r = Normalized();
  // Right and bottom are outside, so adjoining rectangles share no point and an empty one contains
  // none.
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

}  // namespace vesk
