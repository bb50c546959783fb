#pragma once

#include "vesk/model/items/Geometry.h"

namespace vesk {

class PlayGround;

// A frame's mapping of one plane to device units, found once: the origin
// and scale take the frame's mode, zoom and margins apart, which costs more
// than mapping a point, and a picture maps each item's points several times.
struct PlaneMapping {
  DPoint origin;
  DPoint scale;
  bool fitted = false;
  double fitFactor = 1.0;

  // The device point of world plane coordinates (h, v), truncated toward
  // zero, fitted to the page while fitting is on.
  DevicePoint Map(double h, double v) const {
    int x = TruncateToInt((h - origin.x) * scale.x);
    int y = TruncateToInt((v - origin.y) * scale.y);
    if (fitted) {
      x = TruncateToInt(x * fitFactor);
      y = TruncateToInt(y * fitFactor);
    }
    return {x, y};
  }
};

// The mapping a drawing holds for one frame's plane while it draws: items
// mapped with the context find it there instead of from the frame.
struct HeldMapping {
  const PlayGround* frame = nullptr;
  int plane = -1;
  PlaneMapping mapping;

  const PlaneMapping* For(const PlayGround* of, int ofPlane) const {
    return frame && of == frame && ofPlane == plane ? &mapping : nullptr;
  }
};

}  // namespace vesk
