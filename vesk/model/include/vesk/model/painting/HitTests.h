#pragma once

#include "vesk/model/items/Geometry.h"

namespace vesk {

class DeviceContext;

// The rectangle normalised, then widened by 2 on both sides in a direction in
// which it is narrower than 2.
Rect NormalizeMinSize(Rect r);
// Whether q lies within 2 device units of the segment p1-p2 (points in
// logical units of `dc` when one is given).
bool HitLineTest(DevicePoint p1, DevicePoint p2, DevicePoint q, const DeviceContext* dc);
// Whether the segment p1-p2 touches the rectangle.
bool HitRectTest(DevicePoint p1, DevicePoint p2, const Rect& r);

}  // namespace vesk
