// Zooming the 2-D view: to a dragged band, to the whole drawing, and back.
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/document/ZoomState.h"
#include "vesk/model/painting/RectTracker.h"
#include "vesk/views/CVeskView.h"

namespace vesk {

void CVeskView::ZoomToRect(int keys, DevicePoint logical) {
  bandTracker_ = std::make_unique<ItemTracker>();
  bandTracker_->style = RectTracker::dashedLine;
  TrackRubberBand(*bandTracker_, ToClient(logical), true, [this, keys](bool completed) {
    if (!completed) return;
    const Rect band = bandTracker_->rect.Normalized();
    const CurrentDocumentScope current(&document_);
    const PlayGround* frame = document_.GetPlayGround();
    const QSize client = viewport()->size();
    DPoint scales;
    // A band without width or height has no scale to fit: it is ignored.
    if (!frame || !frame->FitScale(band.right - band.left, band.bottom - band.top, client.width(),
                         client.height(), viewPlane_, 0, scales))
      return;
    ApplyZoom(ToLogical({band.left, band.top}), scales);
    if (keys & keyShift)
      document_.UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
    else
      SetMouseMode(modeSelect, false, CVeskDoc::hintRefresh, nullptr);
  });
}

void CVeskView::ZoomTotal() {
  const CurrentDocumentScope current(&document_);
  const PlayGround* frame = document_.GetPlayGround();
  const QSize client = viewport()->size();
  const DevicePoint total = TotalSize();
  DPoint scales;
  if (frame && frame->FitScale(total.x, total.y, client.width(), client.height(), viewPlane_, 0,
                               scales))
    ApplyZoom({0, 0}, scales);
  SetMouseMode(modeSelect, false, CVeskDoc::hintRefresh, nullptr);
}

void CVeskView::ApplyZoom(DevicePoint from, DPoint scales) {
  PlayGround& frame = *document_.GetPlayGround();
  Location target;
  target.SetFromDevice(from.x, from.y, viewPlane_, 0);
  auto state = std::make_unique<ZoomState>(origin_, frame.GetPlaneScale(viewPlane_), viewPlane_);
  document_.GetZoomStack().Push(
      std::make_unique<Action>(Action::codeZoom, nullptr, nullptr, 0, std::move(state)));
  ZoomState::RestoreAndLocate(target, scales, viewPlane_);
}

void CVeskView::UndoZoom() {
  const CurrentDocumentScope current(&document_);
  document_.GetZoomStack().PopAndExecute();
  SetMouseMode(modeSelect, false, CVeskDoc::hintRefresh, nullptr);
}

}  // namespace vesk
