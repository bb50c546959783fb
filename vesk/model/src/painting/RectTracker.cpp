/*
 * Places, hit-tests, resizes and paints the marks around a rectangle. One number from 0 to 7 names
 * a handle in the table, the mask bits and the hit results; it belongs to the edges as stored in
 * rect, even when left lies beyond right, and NormalizeHit turns it into the position seen on
 * screen. A number from HitTestHandles leads through GetModifyPointers to the edges it moves, and
 * AdjustRect then restores the minimum size. Draw uses the same handle rectangles, converted to
 * device pixels and handed over as a copy.
 */
#include "vesk/model/painting/RectTracker.h"

#include <QBrush>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/QtConversions.h"

namespace vesk {
namespace {

enum Edge { left, top, right, bottom };

// Per handle: the edges giving x and y, whether it is centred along x or y,
// its offset in handle sizes, and the handle replacing it on a rectangle
// inverted horizontally or vertically.
struct HandleInfo {
  Edge x;
  Edge y;
  int centreX;
  int centreY;
  // -1 pulls the handle back by its own size so that it ends at the edge: with right at 30 and
  // size 4 it spans 26 to 30.
  int offsetX;
  int offsetY;
  // Equal to the handle's own index when the handle does not move along that axis;
  // GetModifyPointers relies on this.
  int invertedX;
  int invertedY;
};

// Corners run clockwise from the top left as 0 to 3, then the sides top, right, bottom, left as 4
// to 7. The order must match the bits of GetHandleMask.
constexpr HandleInfo handles[8] = {
    {left, top, 0, 0, 0, 0, 1, 3},     {right, top, 0, 0, -1, 0, 0, 2},
    {right, bottom, 0, 0, -1, -1, 3, 1}, {left, bottom, 0, 0, 0, -1, 2, 0},
    {left, top, 1, 0, 0, 0, 4, 6},     {right, top, 0, 1, -1, 0, 7, 5},
    {left, bottom, 1, 0, 0, -1, 6, 4}, {left, top, 0, 1, 0, 0, 5, 7},
};

// Returns a reference into r, so GetModifyPointers can keep the address of the edge.
int& EdgeOf(Rect& r, Edge edge) {
  switch (edge) {
    case left: return r.left;
    case top: return r.top;
    case right: return r.right;
    default: return r.bottom;
  }
}

int EdgeValue(const Rect& r, Edge edge) {
  switch (edge) {
    case left: return r.left;
    case top: return r.top;
    case right: return r.right;
    default: return r.bottom;
  }
}

// Diagonal lines one pixel wide every four pixels, on a transparent ground.
const QImage& HatchPattern() {
  // Built once, on the first call; the language makes that safe even when painting threads arrive
  // together.
  static const QImage pattern = [] {
    static constexpr unsigned char rows[8] = {0x11, 0x22, 0x44, 0x88, 0x11, 0x22, 0x44, 0x88};
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x)
        image.setPixel(x, y, (rows[y] >> (7 - x)) & 1 ? qRgba(0, 0, 0, 255) : qRgba(0, 0, 0, 0));
    return image;
  }();
  return pattern;
}

// Normalized after the conversion, since a mapping may flip an axis and QRect needs a width and
// height that are not negative.
QRect DeviceQRect(const DeviceContext& dc, const Rect& r) {
  const Rect d = dc.LPtoDP(r).Normalized();
  return {d.left, d.top, d.Width(), d.Height()};
}

}  // namespace

unsigned RectTracker::GetHandleMask() const {
  if (kind == kindLine) return 0x05;
  if (kind == kindArc || kind == kindCircle) return 0xF0;
  const int size = GetHandleSize();
  unsigned mask = 0x0F;
  // Side handles appear only where they leave room between the corners: at size 4 the width must
  // be at least 17 for the top and bottom ones.
  if (std::abs(rect.Width()) - 3 * size > 4) mask |= 0x50;
  if (std::abs(rect.Height()) - 3 * size > 4) mask |= 0xA0;
  return mask;
}

int RectTracker::GetHandleSize(const Rect& r) const {
  if (style & resizeOutside) return handleSize;
  // Half the shorter side at most, so opposite corner handles cannot overlap: a 10 by 6 rectangle
  // gets handles of at most 3.
  const int largest = std::min(std::abs(r.Width()), std::abs(r.Height())) / 2;
  return std::min(handleSize, largest);
}

// Both swaps apply in turn when both extents are negative: 0 becomes 1, then 2. Values outside 0
// to 7 pass through unchanged.
int RectTracker::NormalizeHit(int handle) const {
  if (handle < 0 || handle > 7) return handle;
  if (rect.Width() < 0) handle = handles[handle].invertedX;
  if (rect.Height() < 0) handle = handles[handle].invertedY;
  return handle;
}

Rect RectTracker::GetHandleRect(int handle) const {
  if (handle < 0 || handle > 7) return {};
  const HandleInfo& info = handles[NormalizeHit(handle)];
  Rect r = rect.Normalized();
  const int s = GetHandleSize();
  if (kind == kindLine) {
    const int x = EdgeValue(r, info.x) - s / 2;
    const int y = EdgeValue(r, info.y) - s / 2;
    return {x, y, x + s, y + s};
  }
  if (style & outlineStyles) r.Inflate(1);
  // One less than the size, so the handle still overlaps the border by one unit: with left at 10,
  // size 4 and no outline, it spans 7 to 11.
  if (style & resizeOutside) r.Inflate(s - 1);
  // A centred handle shares the spare length equally: left 10, width 20 and size 4 give 10 + 16 /
  // 2 = 18, so it spans 18 to 22.
  const int x = EdgeValue(r, info.x) + s * info.offsetX + (r.Width() - s) * info.centreX / 2;
  const int y = EdgeValue(r, info.y) + s * info.offsetY + info.centreY * (r.Height() - s) / 2;
  return {x, y, x + s, y + s};
}

Rect RectTracker::GetTrueRect() const {
  Rect r = rect.Normalized();
  int by = 0;
  // Must grow by the same amounts as GetHandleRect, because HitTestHandles rejects points outside
  // this rectangle before looking at the handles.
  if (style & (resizeOutside | hatchedBorder)) by += GetHandleSize() - 1;
  if (style & outlineStyles) ++by;
  r.Inflate(by);
  return r;
}

int RectTracker::HitTestHandles(DevicePoint p) const {
  if (!GetTrueRect().Contains(p)) return hitNothing;
  const unsigned mask = GetHandleMask();
  // Handles come before the middle, and the lowest number wins where two overlap. Arcs and circles
  // show handles that cannot be grabbed.
  for (int i = 0; i < 8; ++i) {
    if (!(mask & (1u << i)) || !GetHandleRect(i).Contains(p)) continue;
    return kind == kindArc || kind == kindCircle ? hitNothing : i;
  }
  // Without a hatched border, the gaps between outside handles belong to nothing; with one, they
  // count as the middle.
  if (!(style & hatchedBorder)) {
    Rect inside = rect.Normalized();
    if (style & outlineStyles) inside.Inflate(1);
    if (!inside.Contains(p)) return hitNothing;
  }
  return hitMiddle;
}

int RectTracker::CursorIndexAt(DevicePoint p) const {
  const int hit = HitTestHandles(p);
  if (hit == hitNothing) return hitNothing;
  if (hit == hitMiddle && (style & hatchedBorder) && !rect.Contains(p)) return cursorMove;
  return NormalizeHit(hit);
}

RectTracker::ModifyPointers RectTracker::GetModifyPointers(int handle) {
  // The middle and out-of-range numbers borrow entry 0, so the left and top edges stand for the
  // whole rectangle.
  const HandleInfo& info = handles[handle == hitMiddle || handle < 0 || handle > 7 ? 0 : handle];
  ModifyPointers pointers;
  // A top or bottom handle leaves x alone: pointers.x keeps its initial value, which AdjustRect
  // tests for null.
  if (info.invertedX == handle) {
    pointers.at.x = rect.left + std::abs(rect.Width()) / 2;
  } else {
    pointers.x = &EdgeOf(rect, info.x);
    pointers.at.x = *pointers.x;
  }
  if (info.invertedY == handle) {
    pointers.at.y = rect.top + std::abs(rect.Height()) / 2;
  } else {
    pointers.y = &EdgeOf(rect, info.y);
    pointers.at.y = *pointers.y;
  }
  return pointers;
}

void RectTracker::AdjustRect(int handle) {
  if (handle == hitMiddle) return;
  const ModifyPointers moved = GetModifyPointers(handle);
  // Puts the moved side `minimum` away from the other one, the way the
  // rectangle points (inverted only when that is allowed).
  const auto keep = [this](int* side, int& low, int& high, int minimum) {
    if (!side) return;
    const int extent = high - low;
    const int length = allowInvert ? std::abs(extent) : extent;
    if (length >= minimum) return;
    const int direction = allowInvert && extent < 0 ? -1 : 1;
    // Only the dragged side gives way. With a minimum of 8, left 10 and right 13, dragging right
    // puts it at 18, dragging left puts left at 5. With inversion allowed, right dragged to 7 goes
    // on to 2.
    if (side == &high)
      high = low + direction * minimum;
    else
      low = high - direction * minimum;
  };
  keep(moved.x, rect.left, rect.right, minSize.x);
  keep(moved.y, rect.top, rect.bottom, minSize.y);
}

void RectTracker::Draw(DeviceContext& dc, Colour handleColour) const {
  const bool outlined = kind == kindRectangle && (style & outlineStyles);
  // Every object's symbol clears its marks this way: most draw nothing.
  if (!dc.CanDraw() || (!outlined && !(style & (hatchInside | hatchedBorder | resizeInside | resizeOutside))))
    return;
  // What to paint, in device pixels, taken now: the painting may run later
  // on another thread, when the tracker has moved on.
  struct Marks {
    std::optional<QRect> outline;
    QPen outlinePen;
    std::optional<QRect> hatched;
    std::vector<QRect> border;
    QColor background;
    std::vector<QRect> handleRects;
    QColor handleColour;
  } marks;
  const Rect normal = rect.Normalized();
  Rect bounds = normal;
  // Marks reaching beyond the rectangle must be added here, since bounds becomes the area given to
  // PaintDirect. The inside hatch needs no call.
  const auto add = [&bounds](const Rect& r) {
    const Rect n = r.Normalized();
    bounds = {std::min(bounds.left, n.left), std::min(bounds.top, n.top), std::max(bounds.right, n.right),
              std::max(bounds.bottom, n.bottom)};
  };
  if (outlined) {
    // Width 0 makes a cosmetic pen, one device pixel wide at any scale. Dotted wins if both line
    // styles are set.
    QPen pen(Qt::black, 0, Qt::SolidLine);
    if (style & dottedLine)
      pen.setStyle(Qt::DotLine);
    else if (style & dashedLine)
      pen = QPen(QColor(0, 0, 255), 0, Qt::DashLine);
    marks.outlinePen = pen;
    Rect outline = normal;
    outline.Inflate(1);
    add(outline);
    // drawRect with such a pen covers one pixel more than the given width and height, hence one
    // less here.
    marks.outline = DeviceQRect(dc, outline).adjusted(0, 0, -1, -1);
  }
  if (style & hatchInside)
    marks.hatched = DeviceQRect(dc, {normal.left + 1, normal.top + 1, normal.right, normal.bottom});
  if (style & hatchedBorder) {
    const Rect t = GetTrueRect();
    add(t);
    // The top and bottom strips take the corners and the side strips only the rectangle's height,
    // so the four do not overlap.
    const Rect strips[] = {{t.left, t.top, t.right, normal.top},
                           {t.left, normal.bottom, t.right, t.bottom},
                           {t.left, normal.top, normal.left, normal.bottom},
                           {normal.right, normal.top, t.right, normal.bottom}};
    for (const Rect& strip : strips) marks.border.push_back(DeviceQRect(dc, strip));
    marks.background = ToQColor(dc.GetBkColor());
  }
  if (style & (resizeInside | resizeOutside)) {
    const unsigned mask = GetHandleMask();
    for (int i = 0; i < 8; ++i) {
      if (!(mask & (1u << i))) continue;
      add(GetHandleRect(i));
      marks.handleRects.push_back(DeviceQRect(dc, GetHandleRect(i)));
    }
    marks.handleColour = ToQColor(handleColour);
  }
  Rect deviceBounds = dc.LPtoDP(bounds).Normalized();
  deviceBounds.Inflate(2);
  dc.PaintDirect(deviceBounds, [marks = std::move(marks)](QPainter& painter, QPoint offset) {
    if (marks.outline) {
      painter.setPen(marks.outlinePen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(marks.outline->translated(offset));
    }
    const QBrush hatch(HatchPattern());
    if (marks.hatched) painter.fillRect(marks.hatched->translated(offset), hatch);
    // The background goes first because the pattern is transparent between its lines. Handles
    // follow last, so they stay visible on the border.
    for (const QRect& strip : marks.border) {
      painter.fillRect(strip.translated(offset), marks.background);
      painter.fillRect(strip.translated(offset), hatch);
    }
    for (const QRect& handle : marks.handleRects)
      painter.fillRect(handle.translated(offset), marks.handleColour);
  });
}

// The new rectangle is not passed on; the view is only told to update, and nothing happens when
// none is found.
void ItemTracker::OnChangedRect(const Rect&) {
  if (AppView* view = FindView(nullptr, 0)) view->UpdatePosition();
}

}  // namespace vesk
