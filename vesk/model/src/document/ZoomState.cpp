/*
 * Brings a stored zoom back to the plan view of the current document. Restore converts the stored
 * position and scale into the frame's length unit, then RestoreAndLocate sets the scale and
 * scrolls to the position.
 */
#include "vesk/model/document/ZoomState.h"

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {

void ZoomState::RestoreAndLocate(const Location& position, DPoint scale, int plane) {
  CVeskDoc* document = GetCurrentDocument();
  PlayGround* frame = document ? document->GetPlayGround() : nullptr;
  if (!frame) return;
  frame->SetPlaneScale(scale.x, scale.y, plane);
  PlanViewObserver* view = document->GetPlanView();
  if (!view) return;
  view->SetPlane(plane);
  view->ScrollToDevicePoint(
      frame->ToDevice(position.HorzComponent(plane), position.VertComponent(plane), plane));
}

void ZoomState::Restore() const {
  const CVeskDoc* document = GetCurrentDocument();
  const PlayGround* frame = document ? document->GetPlayGround() : nullptr;
  // Position is multiplied and scale divided by the same factor, so their product stays put: with
  // f = 10, position 5 and scale 2 become 50 and 0.2.
  const double f = frame ? UnitFactor(unit, frame->lengthUnit) : 1.0;
  Location at = position;
  for (int axis = 0; axis < 3; ++axis) at.SetComponent(axis, at.GetComponent(axis) * f);
  RestoreAndLocate(at, {scale.x / f, scale.y / f}, plane);
}

}  // namespace vesk
