#pragma once

#include <optional>
#include <vector>

#include "vesk/model/Geometry.h"

namespace vesk {

class CVeskDoc;
class DeviceContext;
class VeskItem;

// What a 2-D view draws of its document: the plane, the view's marks, and
// optionally the part of the drawing that is wanted.
struct PlanDrawingRequest {
  int plane = 0;
  // Selected items get their highlight mark and observations their
  // highlighted line; picked objects their selection mark. Borrowed.
  const std::vector<VeskItem*>* selection = nullptr;
  const std::vector<VeskItem*>* picked = nullptr;
  // Logical rectangle outside which nothing needs drawing: items that leave
  // no ink inside it are skipped. None: everything is drawn.
  std::optional<Rect> wanted;
};

// The picture of the document's network in the plane, in this order: the
// boundary frame (when the block shows it), the DXF drawing (when the block
// shows it), every observation, the marks of the view (not when printing),
// the highlight of located drawing elements, then every object with its
// symbol, error ellipses and name, as the document's parameter block filters
// them. The running maxima of drawn ellipses (the printed legend's) start
// anew.
void DrawPlanContents(DeviceContext& dc, CVeskDoc& document, const PlanDrawingRequest& request);

}  // namespace vesk
