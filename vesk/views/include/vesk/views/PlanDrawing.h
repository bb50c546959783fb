#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "vesk/model/items/Geometry.h"

namespace vesk {

class CVeskDoc;
class DeviceContext;
class VeskItem;

class PlanInkIndex;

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
  // Where the items leave ink, made for this plane and mapping: with it, a
  // wanted rectangle visits only the items near it. Borrowed; may be null.
  const PlanInkIndex* index = nullptr;
  // Runs task(0) to task(count - 1), some on other threads, and returns once
  // all have run. With it a recording context records the observations and
  // the objects in consecutive parts on those threads (the document lent to
  // them, see LendCurrentDocument); without it, or drawing with a painter,
  // everything is drawn here.
  std::function<void(int count, const std::function<void(int)>& task)> runParts;
  // How many parts each list is recorded in.
  int partCount = 1;
};

// Where the objects and observations of a document leave ink in a plane, in
// logical units, on a grid of square cells: the items that may meet a
// rectangle are found without visiting the others. It holds the items'
// positions in the network's lists; once the lists change it is stale, and
// drawing with it falls back to visiting every item.
class PlanInkIndex {
public:
  // The bounds of every object and observation as the context maps them.
  PlanInkIndex(const DeviceContext& dc, CVeskDoc& document, int plane);
  PlanInkIndex(const PlanInkIndex&) = delete;
  PlanInkIndex& operator=(const PlanInkIndex&) = delete;

  // The items of the network's object (or observation) list whose bounds
  // meet the rectangle, in list order, into `found`; false when the list no
  // longer holds an item where the index put it.
  bool ObjectsMeeting(const Rect& area, const std::vector<VeskItem*>& list,
                      std::vector<VeskItem*>& found) const;
  bool ObservationsMeeting(const Rect& area, const std::vector<VeskItem*>& list,
                           std::vector<VeskItem*>& found) const;
  int Plane() const { return plane_; }

private:
  // One list's items with their bounds, and their positions cell by cell.
  struct Layer {
    std::vector<const VeskItem*> items;
    std::vector<Rect> bounds;
    std::vector<std::vector<int>> cells;  // row-major
  };
  void Fill(Layer& layer);
  bool Meeting(const Layer& layer, const Rect& area, const std::vector<VeskItem*>& list,
               std::vector<VeskItem*>& found) const;
  // The cells a rectangle covers, clamped to the grid: left, top, right and
  // bottom columns and rows, inclusive.
  Rect CellsOf(const Rect& r) const;

  int plane_;
  DevicePoint cellSize_{1, 1};
  int columns_ = 1;
  int rows_ = 1;
  Layer objects_;
  Layer observations_;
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
