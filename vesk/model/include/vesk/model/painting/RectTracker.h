#pragma once

#include "vesk/model/items/Geometry.h"
#include "vesk/model/painting/Colour.h"

namespace vesk {

class DeviceContext;

// The selection frame of an item in a view: a device rectangle, the style
// bits that say how it is drawn, and the geometry of its eight resize
// handles. The rectangle may be inverted while a view drags it. A view runs
// the drag itself and calls AdjustRect and OnChangedRect as the rectangle
// follows the mouse.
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
  static constexpr unsigned outlineStyles = solidLine | dottedLine | dashedLine;

  // Hit codes: nothing, the corners, the sides, the inside.
  static constexpr int hitNothing = -1;
  static constexpr int hitTopLeft = 0;
  static constexpr int hitTopRight = 1;
  static constexpr int hitBottomRight = 2;
  static constexpr int hitBottomLeft = 3;
  static constexpr int hitTop = 4;
  static constexpr int hitRight = 5;
  static constexpr int hitBottom = 6;
  static constexpr int hitLeft = 7;
  static constexpr int hitMiddle = 8;
  // Cursor index of a middle hit on the hatched border outside the rectangle.
  static constexpr int cursorMove = 9;

  // Shape kinds: a rectangle; a line from the top-left to the bottom-right
  // point; arcs and circles, whose four side handles show but cannot be
  // grabbed. Other kinds act as rectangles without an outline.
  static constexpr int kindRectangle = 0;
  static constexpr int kindLine = 3;
  static constexpr int kindArc = 5;
  static constexpr int kindCircle = 6;

  virtual ~RectTracker() = default;

  // Bit i set: handle i shows.
  virtual unsigned GetHandleMask() const;
  // The handle size for the rectangle: at most half its smaller side unless
  // the handles lie outside.
  virtual int GetHandleSize(const Rect& r) const;
  int GetHandleSize() const { return GetHandleSize(rect); }
  // The square of handle 0-7 (an empty rectangle for other numbers).
  Rect GetHandleRect(int handle) const;
  // The normalised rectangle with its outline and outside handles or border.
  Rect GetTrueRect() const;
  int HitTestHandles(DevicePoint p) const;
  // The entry of the cursor table for what lies under the point, the hit
  // normalised for an inverted rectangle; -1 when nothing is hit.
  int CursorIndexAt(DevicePoint p) const;

  // The rectangle coordinates a handle (the middle as handle 0) moves, null
  // where the handle moves none, and the point the handle stands for.
  struct ModifyPointers {
    int* x = nullptr;
    int* y = nullptr;
    DevicePoint at;
  };
  ModifyPointers GetModifyPointers(int handle);
  // After a handle moved: keeps the moved sides at least the minimum size
  // apart, keeping the direction of an inverted rectangle.
  virtual void AdjustRect(int handle);
  // The rectangle changed during a drag; `old` is what it was.
  virtual void OnChangedRect(const Rect& /*old*/) {}

  // Outline, hatching and handles, in the context's logical units.
  void Draw(DeviceContext& dc, Colour handleColour) const;

  Rect rect;
  unsigned style = 0;
  int kind = kindRectangle;
  int handleSize = 4;
  DevicePoint minSize{8, 8};
  bool allowInvert = false;
  // Width / height of the window of the last drag.
  double aspectRatio = 0.0;

private:
  // The handle that stands for `handle` on the rectangle as it is inverted.
  int NormalizeHit(int handle) const;
};

// The tracker every model item carries: after a drag changed it, the
// document's 2-D view shows the mouse position again.
class ItemTracker : public RectTracker {
public:
  void OnChangedRect(const Rect& old) override;
};

}  // namespace vesk
