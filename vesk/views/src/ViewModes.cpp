// The mouse modes of the 2-D view: what a click does in each, creating
// objects and observations, and the cursors.
#include <QApplication>
#include <QMouseEvent>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/ModeCursors.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

constexpr int modeRelation = 132;
constexpr int modeDirection = 138;
constexpr int modeHeightDifference = 140;

// The mode number doubles as the kind of object: OnLButtonUp hands it to CreateObject unchanged.
bool IsObjectMode(int mode) { return mode >= 133 && mode <= 135; }
// The observation modes are not one unbroken range, so each is listed. PickOrConnect passes the
// number on to CreateObservation as the kind.
bool IsObservationMode(int mode) {
  return mode == modeRelation || mode == modeDirection || mode == 139 ||
         mode == modeHeightDifference || mode == 143;
}

int KeysOf(Qt::KeyboardModifiers modifiers) {
  int keys = 0;
  if (modifiers & Qt::ShiftModifier) keys |= CVeskView::keyShift;
  if (modifiers & Qt::ControlModifier) keys |= CVeskView::keyControl;
  return keys;
}

// Qt gives the position in fractions of a pixel; the cast cuts them off, so 10.7 becomes 10.
DevicePoint ClientPointOf(const QMouseEvent& event) {
  return {static_cast<int>(event.position().x()), static_cast<int>(event.position().y())};
}

}  // namespace

// Drops the picked objects and puts the cursor state back before anyone is told. The arguments
// modified, hint and object count only when the new mode is select, since that is the case that
// updates the views; any other mode just activates this view.
void CVeskView::SetMouseMode(int mode, bool modified, int hint, VeskObject* object) {
  // Selecting and zooming change nothing of the document.
  if (document_.IsLocked() && mode != modeSelect && mode != modeZoom) return;
  mouseMode_ = mode;
  ClearPicked();
  if (std::optional<QCursor> cursor = CursorForMode(mode)) modeCursor_ = *cursor;
  // With both cursors equal and the flag cleared, UpdateTrackerCursor starts afresh and cannot
  // bring back a cursor of the mode before.
  previousCursor_ = modeCursor_;
  modeCursorIsHandle_ = false;
  viewport()->setCursor(modeCursor_);
  if (mode == modeSelect)
    document_.UpdateViews(modified, hint, object);
  else
    ActivateView(this);
}

// Choosing the mode that is already on switches back to select mode.
void CVeskView::ToggleMouseMode(int mode) {
  SetMouseMode(mouseMode_ == mode ? modeSelect : mode, false, CVeskDoc::hintRefresh, nullptr);
}

void CVeskView::ReturnToSelectMode(bool modified) {
  SetMouseMode(modeSelect, modified, CVeskDoc::hintRefresh, nullptr);
}

// Shift keeps the mode, so that several items can be made in a row; without it the view returns to
// select mode, which also drops the picked objects. The views are told in both branches, so
// callers need no update of their own.
void CVeskView::FinishEdit(int keys, int hint, VeskObject* object) {
  // A locked document keeps its mode, but the views still show the change.
  if ((keys & keyShift) || document_.IsLocked())
    document_.UpdateViews(true, hint, object);
  else
    SetMouseMode(modeSelect, true, hint, object);
}

// Without a playground there is no drawing area, and every point counts as outside.
bool CVeskView::IsInDrawingArea(DevicePoint logical) const {
  const PlayGround* frame = document_.GetPlayGround();
  return frame && frame->GetDeviceRect(viewPlane_).Contains(logical);
}

// --- Mouse buttons ---

void CVeskView::OnLButtonDown(int keys, DevicePoint client) {
  const CurrentDocumentScope current(&document_);
  const DevicePoint logical = ToLogical(client);
  // Zooming is handled ahead of the area and lock checks, so it works outside the drawing and in a
  // locked document.
  if (mouseMode_ == modeZoom) {
    ZoomToRect(keys, logical);
    return;
  }
  // A press may start a move, a copy or a change of an element.
  if (!IsInDrawingArea(logical) || document_.RefuseWhileLocked()) return;
  if (mouseMode_ == modeSelect) {
    // trackerCursor_ comes from the last mouse move. If it is empty, or TrackElement answers -1,
    // the press grabs what lies under it.
    if (!trackerCursor_ || TrackElement(keys, client, 0) < 0) GrabAt(keys, logical);
  } else if (mouseMode_ == modeLine) {
    TrackElement(keys, client, dxfLine);
  } else if (IsObservationMode(mouseMode_)) {
    PickOrConnect(keys, logical);
  }
  // Object modes place their object when the button goes up.
}

// Acts only in the object modes; a release in another mode passes through without effect.
void CVeskView::OnLButtonUp(int keys, DevicePoint client) {
  if (document_.IsLocked() || !IsObjectMode(mouseMode_)) return;
  const CurrentDocumentScope current(&document_);
  const DevicePoint logical = ToLogical(client);
  // Checked before anything is created, so a release outside leaves no object behind. The mode
  // stays on and the user can try again.
  if (!IsInDrawingArea(logical)) {
    ShowStatusMessage(vesk_resources::IDS_OUTSIDE_BOUNDARY, {});
    return;
  }
  try {
    VeskItem* object = document_.GetNetwork().CreateObject(mouseMode_, true);
    if (!object) return;
    object->SetPosition(logical, viewPlane_);
    FinishEdit(keys, CVeskDoc::hintAdded, object);
  } catch (const VeskException& error) {
    ReportException(error, 0);
  }
}

// Zooms like the left button, and otherwise grabs in the observation modes other than
// modeRelation, where the left button is taken up by picking.
void CVeskView::OnRButtonDown(int keys, DevicePoint client) {
  const CurrentDocumentScope current(&document_);
  const DevicePoint logical = ToLogical(client);
  if (mouseMode_ == modeZoom)
    ZoomToRect(keys, logical);
  else if (!document_.IsLocked() && IsInDrawingArea(logical) && IsObservationMode(mouseMode_) &&
           mouseMode_ != modeRelation)
    GrabAt(keys, logical);
}

// --- Observations ---

void CVeskView::RefreshPicked() {
  if (!pickedObjects_.empty()) document_.UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
}

// Returns whether an object was picked. With refreshLater the caller has to update the views
// itself. A miss is treated as a selecting click by SelectAt.
bool CVeskView::PickObjectAt(int keys, DevicePoint logical, bool refreshLater) {
  if (VeskItem* object = HitObject(logical)) {
    pickedObjects_.push_back(object);
    if (!refreshLater) RefreshPicked();
    return true;
  }
  SelectAt(keys, logical);
  return false;
}

// The first click picks a source, and a later click on an object connects every picked source to
// it. A later click that hits no object keeps the picks, so a miss does not cost the user the
// source.
void CVeskView::PickOrConnect(int keys, DevicePoint logical) {
  if (pickedObjects_.empty()) {
    if (PickObjectAt(keys, logical, true)) RefreshPicked();
    return;
  }
  VeskItem* target = HitObject(logical);
  if (!target) return;
  const VeskItem* first = pickedObjects_.front();
  const bool control = (keys & keyControl) != 0;
  // With a station picked first, Ctrl-clicks gather more sources instead of connecting. Picking A,
  // Ctrl-clicking B and then clicking C makes the observations A to C and B to C.
  if (control && first->IsStation()) {
    PickObjectAt(keys, logical, false);
    return;
  }
  Observation* made = nullptr;
  // Runs over a copy, so the loop does not depend on pickedObjects_ staying unchanged while
  // observations are created. Afterwards made holds the result of the last call only.
  for (VeskItem* source : std::vector<VeskItem*>(pickedObjects_))
    made = document_.GetNetwork().CreateObservation(mouseMode_, source, target);
  if (control && first->IsPoint() && mouseMode_ == modeHeightDifference) {
    // Ctrl-clicks chain height differences from point to point.
    pickedObjects_.clear();
    // The target becomes the next source: picking A, then Ctrl-clicking B and C, gives A to B and
    // B to C. FinishEdit is avoided here because a return to select mode would drop this new pick.
    PickObjectAt(keys, logical, false);
    document_.UpdateViews(true, CVeskDoc::hintAdded, made);
    return;
  }
  FinishEdit(keys, CVeskDoc::hintAdded, made);
}

// --- Qt's mouse events ---

void CVeskView::mousePressEvent(QMouseEvent* event) {
  event->accept();
  // A running drag takes all presses: the right button cancels it, and the others are ignored.
  if (drag_) {
    if (event->button() == Qt::RightButton) EndDrag(&TrackerDrag::Cancel);
    return;
  }
  const int keys = KeysOf(event->modifiers());
  if (event->button() == Qt::LeftButton) OnLButtonDown(keys, ClientPointOf(*event));
  if (event->button() == Qt::RightButton) OnRButtonDown(keys, ClientPointOf(*event));
}

void CVeskView::mouseReleaseEvent(QMouseEvent* event) {
  const DevicePoint point = ClientPointOf(*event);
  // Returns before OnLButtonUp, so the release that ends a drag does not also place an object.
  if (drag_) {
    if (event->button() == Qt::LeftButton)
      EndDrag([point](TrackerDrag& drag) { return drag.Finish(point); });
    return;
  }
  // Released within the drag distance: a click, which selects the item
  // under the left button.
  if (grab_) {
    if (event->button() == Qt::LeftButton)
      SelectGrabbed();
    else
      EndGrab();
  }
  if (event->button() == Qt::LeftButton) OnLButtonUp(KeysOf(event->modifiers()), point);
}

// The order matters: a running drag comes first, then a grab that may become a drag, and only then
// the plain hover. The distance is the sum of both axes: if Qt's limit is 10, a move by 6 and 4
// starts the drag and one by 5 and 4 does not.
void CVeskView::mouseMoveEvent(QMouseEvent* event) {
  const DevicePoint point = ClientPointOf(*event);
  if (drag_) {
    if (drag_->Move(point)) viewport()->update();
    return;
  }
  if (grab_ && (event->position().toPoint() - grab_->start).manhattanLength() >=
                   QApplication::startDragDistance()) {
    StartGrabDrag();
    return;
  }
  OnMouseMove(KeysOf(event->modifiers()), point);
}

// Qt sends the second press of a double-click here and not to mousePressEvent, so it starts no
// grab or rubber band.
void CVeskView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (drag_ || event->button() != Qt::LeftButton) return;
  ShowPropertiesAt(ClientPointOf(*event));
}

void CVeskView::OnMouseMove(int keys, DevicePoint client) {
  const DevicePoint logical = ToLogical(client);
  SetCursorLocation(logical.x, logical.y);
  UpdatePositionPane();
  // Has to run before the cursor is set, since it may change both trackerCursor_ and modeCursor_.
  // The tracker's cursor goes before the mode's, and outside the drawing area the forbidden cursor
  // replaces both, except while zooming.
  UpdateTrackerCursor(keys, client);
  const bool editable = IsInDrawingArea(logical) || mouseMode_ == modeZoom;
  viewport()->setCursor(editable ? trackerCursor_.value_or(modeCursor_) : QCursor(Qt::ForbiddenCursor));
}

}  // namespace vesk
