// Zooming the 2-D view: to a dragged band, to the whole drawing, and back.
#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/document/ZoomState.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/RectTracker.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

// The size of the plane's whole drawing at the zoom, the frame's own left as
// it was.
DevicePoint ExtentAt(PlayGround& frame, int plane, DPoint zoom) {
  const DPoint kept = frame.GetPlaneScale(plane);
  frame.SetPlaneScale(zoom.x, zoom.y, plane);
  const DevicePoint extent = frame.GetLogicalExtent(plane);
  frame.SetPlaneScale(kept.x, kept.y, plane);
  return {std::abs(extent.x), std::abs(extent.y)};
}

}  // namespace

void CVeskView::ZoomToRect(int keys, DevicePoint logical) {
  bandTracker_ = std::make_unique<ItemTracker>();
  bandTracker_->style = RectTracker::dashedLine;
  TrackRubberBand(*bandTracker_, ToClient(logical), true, [this, keys](bool completed) {
    if (!completed) return;
    const Rect band = bandTracker_->rect.Normalized();
    const CurrentDocumentScope current(&document_);
    DPoint scales;
    // A band without width or height has no scale to fit: it is ignored.
    if (!FitToClient({band.right - band.left, band.bottom - band.top}, {0, 0}, scales)) return;
    ApplyZoom(ToLogical({band.left, band.top}), scales);
    if (keys & keyShift)
      document_.UpdateViews(false, CVeskDoc::hintView, nullptr);
    else
      SetMouseMode(modeSelect, false, CVeskDoc::hintView, nullptr);
  });
}

void CVeskView::ZoomTotal() {
  FitWholeDrawing();
  SetMouseMode(modeSelect, false, CVeskDoc::hintView, nullptr);
}

void CVeskView::FitWholeDrawing() {
  const CurrentDocumentScope current(&document_);
  const PlayGround* frame = document_.GetPlayGround();
  if (!frame) return;
  // The content inside the margins, rounded up, into the room the margins
  // leave, rounded down: fitted, the drawing never reaches past the client.
  const DPoint scale = frame->GetDeviceScale(viewPlane_);
  const DPoint margins = frame->GetMarginPixels();
  const DevicePoint content{
      static_cast<int>(std::ceil(std::abs(frame->GetHorzRange(viewPlane_) * scale.x))),
      static_cast<int>(std::ceil(std::abs(frame->GetVertRange(viewPlane_) * scale.y)))};
  const DevicePoint reserved{static_cast<int>(std::ceil(2.0 * margins.x)),
                             static_cast<int>(std::ceil(2.0 * margins.y))};
  DPoint scales;
  if (FitToClient(content, reserved, scales)) ApplyZoom({0, 0}, scales);
}

bool CVeskView::ShowsAnyObject() const {
  const CurrentDocumentScope current(&document_);
  const DevicePoint s = ScrollPosition();
  const QSize client = viewport()->size();
  const Rect visible{s.x, s.y, s.x + client.width(), s.y + client.height()};
  const std::vector<VeskItem*>& objects = document_.GetNetwork().GetAllObjects();
  return std::any_of(objects.begin(), objects.end(), [&](const VeskItem* object) {
    return visible.Contains(object->position.ToDevice(viewPlane_, 0));
  });
}

void CVeskView::BringNetworkIntoSight() {
  if (document_.GetNetwork().GetAllObjects().empty() || ShowsAnyObject()) return;
  FitWholeDrawing();
}

bool CVeskView::FitToClient(DevicePoint picture, DevicePoint reserved, DPoint& scales) const {
  PlayGround* frame = document_.GetPlayGround();
  if (!frame) return false;
  // The scroll bars the fitted drawing needs take room from the client: fit
  // once to the whole area, then, when bars would show, to what they leave.
  QSize room = maximumViewportSize();
  for (int pass = 0; pass < 2; ++pass) {
    if (!frame->FitScale(picture.x, picture.y, room.width() - reserved.x,
                         room.height() - reserved.y, viewPlane_, 0, scales))
      return false;
    const QSize left = ClientSizeFor(ExtentAt(*frame, viewPlane_, scales));
    if (left == room) break;
    room = left;
  }
  return true;
}

QSize CVeskView::ClientSizeFor(DevicePoint total) const {
  QSize room = maximumViewportSize();
  bool horizontal = horizontalScrollBarPolicy() != Qt::ScrollBarAsNeeded;
  bool vertical = verticalScrollBarPolicy() != Qt::ScrollBarAsNeeded;
  // A bar that shows narrows the room across it, which may call the other.
  for (int pass = 0; pass < 2; ++pass) {
    if (!horizontal && total.x > room.width()) {
      horizontal = true;
      room.rheight() -= horizontalScrollBar()->sizeHint().height();
    }
    if (!vertical && total.y > room.height()) {
      vertical = true;
      room.rwidth() -= verticalScrollBar()->sizeHint().width();
    }
  }
  return room;
}

void CVeskView::ApplyZoom(DevicePoint from, DPoint scales) {
  PlayGround& frame = *document_.GetPlayGround();
  Location target;
  target.SetFromDevice(from.x, from.y, viewPlane_, 0);
  auto state = std::make_unique<ZoomState>(origin_, frame.GetPlaneScale(viewPlane_), viewPlane_, frame.lengthUnit);
  document_.GetZoomStack().Push(
      std::make_unique<Action>(Action::codeZoom, nullptr, nullptr, 0, std::move(state)));
  ZoomState::RestoreAndLocate(target, scales, viewPlane_);
}

void CVeskView::UndoZoom() {
  const CurrentDocumentScope current(&document_);
  document_.GetZoomStack().PopAndExecute();
  SetMouseMode(modeSelect, false, CVeskDoc::hintView, nullptr);
}

}  // namespace vesk
