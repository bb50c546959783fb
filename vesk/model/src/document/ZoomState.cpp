#include "vesk/model/document/ZoomState.h"

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/PlanViewObserver.h"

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

}  // namespace vesk
