#pragma once

#include "vesk/model/items/Geometry.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/items/VeskObject.h"

namespace vesk {

// A zoom of the 2-D view, kept by a zoom action: the world point at the
// view's scroll position, the zoom factors of the plane's horizontal and
// vertical axis, and the plane, in the document's length unit of the time.
// Not stored.
class ZoomState : public VeskObject {
public:
  ZoomState(const Location& position, DPoint scale, int plane, int unit)
      : position(position), scale(scale), plane(plane), unit(unit) {}

  // With the current document: its frame takes the plane's zoom factors, its
  // first 2-D view the plane, scrolled to the device point of the position.
  static void RestoreAndLocate(const Location& position, DPoint scale, int plane);
  // RestoreAndLocate, converted first when the document's unit has changed
  // since: the same picture comes back.
  void Restore() const;

  Location position;
  DPoint scale;
  int plane;
  int unit;
};

}  // namespace vesk
