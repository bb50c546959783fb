#pragma once

#include "vesk/model/Geometry.h"

namespace vesk {

// The selection frame of an item in a view: a device rectangle and the style
// bits that say how it is drawn.
class RectTracker {
public:
  enum StyleFlags : unsigned {
    solidLine = 1,
    dottedLine = 2,
    hatchedBorder = 4,
    resizeInside = 8,
    resizeOutside = 16,
    hatchInside = 32,
    dashedLine = 64,
  };
  // Hit codes: nothing, or inside the rectangle.
  static constexpr int hitNothing = -1;
  static constexpr int hitMiddle = 8;

  virtual ~RectTracker() = default;

  int HitTest(DevicePoint point) const {
    return rect.Contains(point) ? hitMiddle : hitNothing;
  }

  Rect rect;
  unsigned style = 0;
};

// The tracker every model item carries.
class ItemTracker : public RectTracker {};

}  // namespace vesk
