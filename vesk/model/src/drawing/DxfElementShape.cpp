// How a drawing element shows in a view plane: its outline, box, hits and
// marks.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/painting/AngleMath.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/HitTests.h"

namespace vesk {
namespace {

// Directions within this of an axis do not reach past the centre.
constexpr double axisSlack = 0.001;
// Hit tolerance of arcs, in device units of the plane.
constexpr double arcHitUnits = 200.0;

DevicePoint Shifted(DevicePoint p, DevicePoint shift) { return {p.x + shift.x, p.y + shift.y}; }

// Expects normalized rectangles; ones that merely share an edge do not overlap.
bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

}  // namespace

// Joins the exact start, the multiples of 15 degrees inside the arc, and the exact end. An arc
// from 20 to 80 gives first = 1, then 30, 45, 60 and 75; 90 is out of range and ends the loop, and
// 80 closes the line. At most 24 steps are taken, one full turn.
std::vector<DevicePoint> DxfElement::ArcPolyline(int plane) {
  std::vector<DevicePoint> points;
  if (!HasShape()) return points;
  const DxfVertex arc = ArcParameters();
  points.push_back(GetVertex(1, false).ToDevice(plane, 0));
  const int first = TruncateToInt(arc.y * 24.0 / 360.0);
  for (int k = first + 1; k <= first + 24; ++k) {
    const int step = ((k % 24) + 24) % 24;
    if (!AngleInRange(step * 15.0, arc.y, arc.z, true)) break;
    points.push_back(GetVertex(step, true).ToDevice(plane, 0));
  }
  points.push_back(GetVertex(2, false).ToDevice(plane, 0));
  return points;
}

// Moves the whole element so that its first vertex, the centre for an arc, lands on the point.
void DxfElement::SetPosition(DevicePoint point, int plane) {
  if (vertices_.empty()) return;
  const DevicePoint first = GetVertex(0, false).ToDevice(plane, 0);
  MoveBy({point.x - first.x, point.y - first.y}, plane);
}

// Each vertex goes to device coordinates, is shifted and comes back through position. For an arc
// only the centre moves; radius and angles stay as they are.
void DxfElement::MoveBy(DevicePoint offset, int plane) {
  for (int i = 0; i < GetVertexCount(); ++i) {
    const DevicePoint p = GetVertex(i, false).ToDevice(plane, 0);
    position.SetFromDevice(p.x + offset.x, p.y + offset.y, plane, 0);
    StoreVertex(i);
  }
}

// The shift affects only what is painted, not the stored vertices; DrawAt uses it to show the
// element elsewhere. Visibility is left to the caller.
void DxfElement::DrawShape(DeviceContext& dc, int plane, DevicePoint shift) {
  if (!HasShape()) return;
  const Pen pen{PrintColour(dc, 0, 0, 0, 0), 1, PS_SOLID};
  if (entityCode_ == dxfLine) {
    const DevicePoint from = GetVertex(0, false).ToDevice(plane, 0);
    const DevicePoint to = GetVertex(1, false).ToDevice(plane, 0);
    dc.DrawLine(Shifted(from, shift), Shifted(to, shift), pen);
    return;
  }
  std::vector<DevicePoint> points = ArcPolyline(plane);
  for (DevicePoint& point : points) point = Shifted(point, shift);
  dc.DrawPolyline(points, pen);
}

void DxfElement::DrawAt(DeviceContext& dc, int x, int y, int plane) {
  if (vertices_.empty()) return;
  const DevicePoint first = GetVertex(0, false).ToDevice(plane, 0);
  DrawShape(dc, plane, {x - first.x, y - first.y});
}

// Gives the low corner of an arc's box for sign -1 and the high one for 1. Five directions from
// start to end are sampled, and if one points to the wanted side, that axis reaches out by the
// full radius; otherwise it stays at the centre. With centre 0,0 and radius 10, an arc from 30 to
// 60 gets the box 0,0 to 10,10, which encloses the arc but need not fit it tightly.
Location DxfElement::ArcCorner(double sign) const {
  Location corner;
  if (vertices_.empty()) return corner;
  const DxfVertex& centre = vertices_[0];
  const DxfVertex arc = ArcParameters();
  corner.x = centre.x;
  corner.y = centre.y;
  corner.z = centre.z;
  const double quarter = AngleDifference(arc.y, arc.z) / 4.0;
  double angle = arc.y;
  for (int sample = 0; sample < 5; ++sample, angle = AngleSum(angle, quarter)) {
    if (sign * std::cos(angle * radiansPerDegree) > axisSlack) corner.x = centre.x + sign * arc.x;
    if (sign * std::sin(angle * radiansPerDegree) > axisSlack) corner.y = centre.y + sign * arc.x;
  }
  return corner;
}

Location DxfElement::GetArcMin() const { return ArcCorner(-1.0); }

Location DxfElement::GetArcMax() const { return ArcCorner(1.0); }

// For a line the rectangle runs from first to second end, not normalized, because HitTest and
// IsInRect take the ends back from its corners. Callers that need a proper box normalize it
// themselves.
Rect DxfElement::GetBoundingRect(int plane) {
  if (!IsShown() || !HasShape()) return VeskItem::GetBoundingRect(plane);
  if (entityCode_ == dxfLine) {
    const DevicePoint from = GetVertex(0, false).ToDevice(plane, 0);
    const DevicePoint to = GetVertex(1, false).ToDevice(plane, 0);
    return {from.x, from.y, to.x, to.y};
  }
  const DevicePoint low = GetArcMin().ToDevice(plane, 0);
  const DevicePoint high = GetArcMax().ToDevice(plane, 0);
  return {low.x, low.y, high.x, high.y};
}

// Returns false when the point lies in a direction the arc does not cover, leaving distance unset.
// Otherwise it is the gap to the circle in model units: a point 3,4 from the centre is 5 away,
// which is 5 short of radius 10. The centre itself has no direction and skips the angle test.
bool DxfElement::DistanceToArc(int x, int y, int plane, double& distance) {
  const Location centre = GetVertex(0, false);
  Location point;
  point.SetFromDevice(x, y, plane, 0);
  const double dh = point.HorzComponent(plane) - centre.HorzComponent(plane);
  const double dv = point.VertComponent(plane) - centre.VertComponent(plane);
  const double d = std::hypot(dh, dv);
  if (d > 0.0) {
    double angle = std::atan2(dv, dh) / radiansPerDegree;
    if (angle < 0.0) angle += 360.0;
    const DxfVertex arc = ArcParameters();
    if (!AngleInRange(angle, arc.y, arc.z, false)) return false;
  }
  distance = std::fabs(d - ArcParameters().x);
  return true;
}

bool DxfElement::HitTest(int x, int y, int plane, const DeviceContext* dc) {
  if (!IsShown() || !HasShape()) return false;
  if (entityCode_ == dxfLine) {
    const Rect r = GetBoundingRect(plane);
    return HitLineTest({r.left, r.top}, {r.right, r.bottom}, {x, y}, dc);
  }
  const PlayGround* frame = position.GetPlayGround(0);
  if (!frame) return false;
  const DPoint scale = frame->GetDeviceScale(plane);
  // Turns device units into model units to match DistanceToArc, averaging both axes: scales of 100
  // and -50 give (2 + 4) / 2 = 3.
  const double tolerance =
      (SafeDivide(arcHitUnits, std::fabs(scale.x)) + SafeDivide(arcHitUnits, std::fabs(scale.y))) / 2.0;
  double distance = 0.0;
  return DistanceToArc(x, y, plane, distance) && distance < tolerance;
}

int DxfElement::HitTestHandles(const DeviceContext& dc, int x, int y, int plane) {
  UpdateTracker(plane, &dc);
  const int handle = tracker.HitTestHandles({x, y});
  if (handle < 0) return RectTracker::hitNothing;
  const DevicePoint logical = dc.DPtoLP(DevicePoint{x, y});
  // The tracker works in device coordinates and HitTest in logical ones, hence the conversion. Its
  // middle also covers empty space around the shape, so a middle hit counts only on the outline
  // itself.
  if (handle == RectTracker::hitMiddle && !HitTest(logical.x, logical.y, plane, &dc)) return RectTracker::hitNothing;
  return handle;
}

bool DxfElement::IsInRect(const Rect& rect, int plane) {
  if (!IsShown() || !HasShape()) return false;
  if (entityCode_ == dxfLine) {
    const Rect r = GetBoundingRect(plane);
    return HitRectTest({r.left, r.top}, {r.right, r.bottom}, rect);
  }
  // Rejects by box first, which spares building the polyline for arcs far from the rectangle.
  if (!Overlap(GetBoundingRect(plane).Normalized(), rect.Normalized())) return false;
  const std::vector<DevicePoint> points = ArcPolyline(plane);
  for (std::size_t i = 1; i < points.size(); ++i)
    if (HitRectTest(points[i - 1], points[i], rect)) return true;
  return false;
}

// Each call uses up one count of locateMark and, while marks remain, shows red handles even when
// on is false.
void DxfElement::Highlight(DeviceContext& dc, int plane, bool on) {
  UpdateTracker(plane, nullptr);
  Colour handles = 0;
  if (locateMark >= 1) {
    --locateMark;
    handles = Rgb(255, 0, 0);
    on = true;
  }
  if (on)
    tracker.style |= RectTracker::resizeOutside;
  else
    tracker.style &= ~RectTracker::resizeOutside;
  tracker.Draw(dc, handles);
}

}  // namespace vesk
