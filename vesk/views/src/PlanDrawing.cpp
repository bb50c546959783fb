#include "vesk/views/PlanDrawing.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "vesk/model/CVeskDoc.h"
#include "vesk/model/DeviceContext.h"
#include "vesk/model/Drawing.h"
#include "vesk/model/ErrorEllipses.h"
#include "vesk/model/InterfaceHelpers.h"
#include "vesk/model/Network.h"
#include "vesk/model/Object.h"
#include "vesk/model/ObservationClasses.h"
#include "vesk/model/PlayGround.h"

namespace vesk {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

Rect Around(DevicePoint p, int radius) {
  return {p.x - radius, p.y - radius, p.x + radius + 1, p.y + radius + 1};
}

Rect Union(const Rect& a, const Rect& b) {
  return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
          std::max(a.bottom, b.bottom)};
}

// Where the items of one drawing can leave ink, each bound generous enough
// for pens, parallel offsets, ellipses and names, so that skipping an item
// whose bound misses the wanted rectangle never changes a pixel inside it.
class InkBounds {
public:
  InkBounds(const DeviceContext& dc, const PlayGround& frame, int plane)
      : dc_(dc), frame_(frame), plane_(plane) {
    const DPoint perMm = frame.GetPixelsPerMm();
    ellipsePixelsPerMetre_ = frame.ellipseScale * std::max(perMm.x, perMm.y);
    lineWidth_ = static_cast<int>(std::ceil(frame.LineWidthFor(dc)));
    textEm_ = std::abs(FontHeightFromPoints(dc, frame.textFont, 1.0).height);
  }

  Rect OfObject(Object& object) const {
    const DevicePoint p = object.position.ToDevice(plane_, 0);
    const Rect symbol = object.GetSymbolRect(p.x, p.y, 1.0);
    Rect bounds = symbol;
    bounds.Inflate(2);
    if (frame_.showEllipses) bounds = Union(bounds, Around(p, EllipseRadius(object.ellipses)));
    if (frame_.showNames || object.locateMark > 0) {
      const int em = object.labelFont.height != 0
                         ? std::abs(FontHeightFromPoints(dc_, object.labelFont, 1.0).height)
                         : textEm_;
      const int left = p.x + (symbol.right - symbol.left) / 2;
      const int length = static_cast<int>(std::max(object.GetName(0).size(), object.abbreviation.Text().size()));
      bounds = Union(bounds, {left - 2, p.y - 2, left + (length + 1) * em + 2, p.y + 2 * em + 2});
    }
    return bounds;
  }

  Rect OfObservation(Observation& observation) const {
    const DeviceLine line = observation.GetDeviceLine(plane_, dc_);
    Rect bounds = Rect{line.from.x, line.from.y, line.to.x, line.to.y}.Normalized();
    bounds.right += 1;
    bounds.bottom += 1;
    bounds.Inflate(lineWidth_ + 2);
    if (observation.IsRelation() && frame_.showRelEllipses) {
      const DevicePoint middle{(line.from.x + line.to.x) / 2, (line.from.y + line.to.y) / 2};
      const int offset = std::abs(line.from.x - line.to.x) + std::abs(line.from.y - line.to.y);
      bounds = Union(bounds, Around(middle, EllipseRadius(static_cast<Relation&>(observation)
                                                              .relativeEllipse) + offset));
    }
    return bounds;
  }

private:
  int EllipseRadius(const ErrorEllipses& ellipses) const {
    const double axis = std::max(std::abs(ellipses.major[plane_]), std::abs(ellipses.minor[plane_]));
    const double radius = axis * ellipsePixelsPerMetre_ + 3.0;
    return radius < 1e6 ? static_cast<int>(radius) : 1'000'000;
  }
  const DeviceContext& dc_;
  const PlayGround& frame_;
  int plane_;
  double ellipsePixelsPerMetre_;
  int lineWidth_;
  int textEm_;
};

}  // namespace

void DrawPlanContents(DeviceContext& dc, CVeskDoc& document, const PlanDrawingRequest& request) {
  PlayGround* frame = document.GetPlayGround();
  if (!frame) return;
  const int p = request.plane;
  Network& network = document.GetNetwork();
  ErrorEllipses::ResetDrawnMaxima();
  const InkBounds ink(dc, *frame, p);
  const auto wanted = [&request](const Rect& bounds) {
    return !request.wanted || Overlap(bounds, *request.wanted);
  };
  std::unordered_set<const VeskItem*> selected;
  if (request.selection) selected.insert(request.selection->begin(), request.selection->end());

  if (frame->showBoundary) frame->DrawFrame(dc, p);
  const Drawing& drawing = document.GetDrawing();
  if (frame->showDrawing) drawing.Draw(dc, p, request.wanted);
  for (VeskItem* item : network.GetAllObservations()) {
    auto& observation = static_cast<Observation&>(*item);
    if (wanted(ink.OfObservation(observation)))
      network.DrawObservation(dc, observation, p, selected.contains(item));
  }
  if (!dc.IsPrinting()) {
    if (request.selection)
      for (VeskItem* item : *request.selection)
        if ((item->IsObject() || item->IsDxfElement()) && frame->IsItemShown(*item))
          item->Highlight(dc, p, true);
    if (request.picked)
      for (VeskItem* item : *request.picked) item->Select(dc, p, true);
  }
  drawing.DrawMarked(dc, p);
  for (VeskItem* item : network.GetAllObjects()) {
    auto& object = static_cast<Object&>(*item);
    if (wanted(ink.OfObject(object))) network.DrawObjectExtras(dc, object, p, false);
  }
}

}  // namespace vesk
