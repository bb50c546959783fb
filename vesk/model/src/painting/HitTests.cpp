/*
 * Decides whether a click or a selection rectangle touches a straight line. Both tests first
 * compare bounding boxes, widened so that level or upright lines still have an area, and then
 * check against the endless line through the two points. The boxes are what confine a hit to the
 * segment's own stretch.
 */
#include "vesk/model/painting/HitTests.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

// Strict comparisons: rectangles that only share an edge do not meet, and one of zero width at 5
// would not even meet itself.
bool Intersect(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// A side shorter than 2 grows by 2 at both ends: 5..5 becomes 3..7.
Rect NormalizeMinSize(Rect r) {
  r = r.Normalized();
  if (r.right - r.left < 2) {
    r.left -= 2;
    r.right += 2;
  }
  if (r.bottom - r.top < 2) {
    r.top -= 2;
    r.bottom += 2;
  }
  return r;
}

bool HitLineTest(DevicePoint p1, DevicePoint p2, DevicePoint q, const DeviceContext* dc) {
  if (dc) {
    p1 = dc->LPtoDP(p1);
    p2 = dc->LPtoDP(p2);
    q = dc->LPtoDP(q);
  }
  const Rect segment = NormalizeMinSize({p1.x, p1.y, p2.x, p2.y});
  const Rect around = NormalizeMinSize({q.x, q.y, q.x, q.y});
  if (!Intersect(segment, around)) return false;
  const double dx = q.x - p1.x;
  const double dy = q.y - p1.y;
  const double vx = p2.x - p1.x;
  const double vy = p2.y - p1.y;
  const double s = dx * vx + dy * vy;
  const double length = vx * vx + vy * vy;
  // Squared distance along the line; for (0,0)-(10,0) and q (4,1) it is 40 * 40 / 100 = 16,
  // leaving 17 - 16 = 1, a hit. Coinciding end points give s = 0, so the plain distance to the
  // point counts.
  const double projection = length >= 1.0 ? s * s / length : s;
  return std::sqrt(std::max(0.0, dx * dx + dy * dy - projection)) < 2.0;
}

bool HitRectTest(DevicePoint p1, DevicePoint p2, const Rect& r) {
  const Rect normal = r.Normalized();
  if (!Intersect(NormalizeMinSize({p1.x, p1.y, p2.x, p2.y}), normal)) return false;
  int positive = 0;
  for (const DevicePoint c :
       {DevicePoint{normal.left, normal.top}, DevicePoint{normal.right, normal.top},
        DevicePoint{normal.left, normal.bottom}, DevicePoint{normal.right, normal.bottom}}) {
    const std::int64_t side = static_cast<std::int64_t>(c.x - p1.x) * (p2.y - p1.y) -
                              static_cast<std::int64_t>(c.y - p1.y) * (p2.x - p1.x);
    if (side > 0) ++positive;
  }
  // Corners on both sides mean the line passes between them; 0 or 4 means all lie to one side.
  return positive >= 1 && positive <= 3;
}

}  // namespace vesk
