/*
 * Draws a network's objects and observations as the parameter block's switches allow, and measures
 * or aligns objects by their place in a plane. The drawing methods fetch the block anew for each
 * item and hold back ellipses while the document is calculating. Positions come from the items'
 * own coordinates, through the device context when drawing and without one when measuring.
 */
#include <algorithm>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {
namespace {

constexpr int penHighlighted = 4;  // dash-dot-dot
constexpr int penNormal = 0;

DevicePoint DeviceOf(const VeskItem& item, int plane) { return item.position.ToDevice(plane, 1); }
DevicePoint DeviceOf(const DeviceContext& dc, const VeskItem& item, int plane) {
  return item.position.ToDevice(dc, plane, 1);
}

}  // namespace

// Falls back to the current block when the document yields none, so callers need no null check.
const ParameterBlock& Network::Block() const {
  const ParameterBlock* block = GetParameterBlock(document_);
  return block ? *block : CurrentParameterBlock();
}

// A network without a document has no calculation to wait for.
bool Network::EllipsesMayBeDrawn() const { return !document_ || !document_->IsCalculating(); }

// The items are chosen by where they lie in plane p, but their symbols are measured in plane q.
// With no item inside r the result is a default Rect.
Rect Network::GetDeviceExtent(int p, const Rect& r, int q) const {
  Rect extent;
  bool first = true;
  for (VeskItem* item : allObjects_.Items()) {
    if (!r.Contains(DeviceOf(*item, p))) continue;
    const DevicePoint at = DeviceOf(*item, q);
    const Rect symbol = static_cast<Object*>(item)->GetSymbolRect(at.x, at.y, 4.0);
    // The first symbol replaces the default rectangle, whose own values would otherwise enter the
    // union.
    if (first) {
      extent = symbol;
      first = false;
      continue;
    }
    extent.left = std::min(extent.left, symbol.left);
    extent.top = std::min(extent.top, symbol.top);
    extent.right = std::max(extent.right, symbol.right);
    extent.bottom = std::max(extent.bottom, symbol.bottom);
  }
  return extent;
}

// Moves one coordinate of the location to the mean of the items around it: neighbours at 10, 20
// and 30 give 20. `rect` is relative to the location and is shifted to its device position here.
// Neighbours are picked in `plane` in both cases, while the vertical mean is taken and stored in
// `otherPlane`.
void Network::AlignToNeighbours(int plane, int otherPlane, Location& location, Rect rect,
                                bool horizontal) const {
  const DevicePoint at = location.ToDevice(plane, 1);
  rect.left += at.x;
  rect.right += at.x;
  rect.top += at.y;
  rect.bottom += at.y;
  double sum = 0.0;
  int count = 0;
  for (const VeskItem* item : allObjects_.Items()) {
    if (!rect.Contains(DeviceOf(*item, plane))) continue;
    sum += horizontal ? item->position.HorzComponent(plane)
                      : item->position.VertComponent(otherPlane);
    ++count;
  }
  const double mean = count ? sum / count : 0.0;
  // No neighbours also gives a mean of 0, and the location then stays as it is.
  if (mean == 0.0) return;
  (horizontal ? location.HorzComponent(plane) : location.VertComponent(otherPlane)) = mean;
}

// `symbolless` drops the symbol and the name but not the ellipses. The order matters where they
// overlap: ellipses go over the symbol, and the name over both.
void Network::DrawObjectExtras(DeviceContext& dc, Object& object, int plane,
                               bool symbolless) const {
  if (!object.IsShown()) return;
  const ParameterBlock& block = Block();
  // Points need both switches, other objects only showObjects.
  if (!symbolless && block.showObjects && (!object.IsPoint() || block.showPoints))
    object.DrawSymbol(dc, plane);
  if (block.showEllipses && EllipsesMayBeDrawn()) {
    const DevicePoint at = DeviceOf(dc, object, plane);
    object.ellipses.Draw(dc, at.x, at.y, plane, block.ellipseColour);
  }
  if (!symbolless && block.showNames) object.DrawName(dc, plane, block.abbreviatedNames != 0);
}

void Network::DrawObservation(DeviceContext& dc, Observation& observation, int plane,
                              bool highlighted) const {
  const ParameterBlock& block = Block();
  if (!observation.IsShown() || !block.IsItemShown(observation)) return;
  // The block's switches first: a class test walks the class's bases, for
  // every sighting of a picture.
  Observation* drawn = &observation;
  // A combined observation with one part switched off is drawn through its other part alone.
  if ((!block.showDistances || !block.showDirections) && observation.IsDirectionDistance()) {
    auto& pair = static_cast<DirectionDistance&>(observation);
    if (!block.showDistances)
      drawn = pair.GetDirection();
    else if (!block.showDirections)
      drawn = pair.GetDistance();
  }
  // The part may be null, and then no line is drawn.
  if (drawn) drawn->Draw(dc, plane, highlighted ? penHighlighted : penNormal);
  // The relative ellipse needs both end objects, since it sits halfway between them: ends at
  // (10,20) and (30,60) put it at (20,40). The IsRelation test is what makes the cast below valid.
  if (block.showRelEllipses && observation.IsRelation() && EllipsesMayBeDrawn() &&
      observation.from && observation.to) {
    const DevicePoint a = DeviceOf(dc, *observation.from, plane);
    const DevicePoint b = DeviceOf(dc, *observation.to, plane);
    static_cast<Relation&>(observation)
        .relativeEllipse.Draw(dc, (a.x + b.x) / 2, (a.y + b.y) / 2, plane, block.relEllipseColour);
  }
}

}  // namespace vesk
