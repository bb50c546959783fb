// Grabbing items of the 2-D view and dropping them: the drag source and the
// drop target.
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/ItemCloning.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

// The cast cuts fractions towards zero: 12.9 becomes 12.
DevicePoint ClientPointOf(const QDropEvent& event) {
  return {static_cast<int>(event.position().x()), static_cast<int>(event.position().y())};
}

Qt::DropAction ActionFor(Qt::KeyboardModifiers modifiers) {
  return (modifiers & Qt::ControlModifier) ? Qt::CopyAction : Qt::MoveAction;
}

}  // namespace

// Only prepares a drag: it fills workList_ and grab_, from which StartGrabDrag later runs the drag
// or SelectGrabbed selects the item. With Control held, or nothing hit, the press goes to SelectAt
// and no grab is opened.
void CVeskView::GrabAt(int keys, DevicePoint logical) {
  if (keys & keyControl) {
    SelectAt(keys, logical);
    return;
  }
  VeskItem* grabbed = HitObject(logical);
  if (!grabbed) grabbed = HitElement(logical);
  if (!grabbed) {
    SelectAt(keys, logical);
    return;
  }
  // The grabbed item must come first, since WriteSelection and PlaceDropped measure from the
  // front. Grabbing B in the selection A, B, C gives B, A, C; grabbing an unselected D gives D
  // alone.
  workList_ = {grabbed};
  if (std::find(selection_.begin(), selection_.end(), grabbed) != selection_.end())
    for (VeskItem* item : selection_)
      if (item != grabbed && (item->IsObject() || item->IsDxfElement())) workList_.push_back(item);
  const DevicePoint client = ToClient(logical);
  grab_ = Grab{keys, QPoint(client.x, client.y), logical};
}

void CVeskView::StartGrabDrag() {
  // Copied before the reset because the point and keys are needed below. grab_ has to be set on
  // entry.
  const Grab grab = *grab_;
  grab_.reset();
  // Returns after the drag has ended. By then dropEvent has stored the landing point that
  // ApplyDrop reads.
  const int effect = dataHelper_->WriteSelection(workList_, grab.logical, viewPlane_, mouseMode_,
                                                 dragRunner_);
  if (effect == VeskDataHelper::effectNone) {
    pickedObjects_.clear();
  } else if (ApplyDrop(effect == VeskDataHelper::effectCopy)) {
    // The front exists here, as ApplyDrop returns true only with a list that is not empty. After a
    // copy it is the new item.
    FinishEdit(grab.keys | keyShift, CVeskDoc::hintChanged, workList_.front());
  }
  workList_.clear();
  viewport()->update();
}

void CVeskView::EndGrab() {
  grab_.reset();
  pickedObjects_.clear();
  workList_.clear();
}

void CVeskView::SelectGrabbed() {
  // Read before EndGrab, which empties the list.
  VeskItem* clicked = workList_.empty() ? nullptr : workList_.front();
  EndGrab();
  if (!clicked) return;
  const CurrentDocumentScope current(&document_);
  ClearSelection();
  SelectItem(clicked, false);
  document_.UpdateViews(false, CVeskDoc::hintSelection, clicked);
}

bool CVeskView::ApplyDrop(bool copy) {
  const CurrentDocumentScope current(&document_);
  const DevicePoint landing = dataHelper_->DropPoint();
  // A drop outside the drawing area changes nothing.
  if (!IsInDrawingArea(landing)) return false;
  ClearObservationRegistries();
  document_.BeginAction();
  try {
    PlaceDropped(copy, landing);
  } catch (const VeskException& refusal) {
    // A copy the model refuses (its name cannot be numbered): the drop
    // changes nothing.
    document_.TakeBackAction();
    // Entries may already point to copies belonging to the action just taken back, so none may be
    // used again.
    workList_.clear();
    ReportException(refusal, 0);
    return false;
  }
  const ParameterBlock* block = Block();
  const bool changed = document_.EndAction(block && block->autoCalculate != 0, false) != 0 && !workList_.empty();
  ShowNameChanges();
  return changed;
}

void CVeskView::PlaceDropped(bool copy, DevicePoint landing) {
  // Taken before the loop, because the first pass moves the front item or replaces it with its
  // copy.
  const DevicePoint reference = PlacementAnchor(*workList_.front()).ToDevice(viewPlane_, 0);
  // A reference to the entry, so that a copy takes the place of its original in workList_ and the
  // caller goes on with the new items.
  for (VeskItem*& item : workList_) {
    if (copy) {
      std::unique_ptr<VeskObject> clone = CloneItem(item, 0);
      auto* copied = dynamic_cast<VeskItem*>(clone.get());
      if (!copied || !(copied->IsObject() || copied->IsDxfElement())) continue;
      clone.release();
      copied->SetName("", VeskItem::nameLong);
      std::unique_ptr<VeskItem> owned(copied);
      if (copied->IsDxfElement())
        item = document_.GetDrawing().AddElement(std::move(owned), false);
      else
        item = document_.GetNetwork().AddObject(std::unique_ptr<Object>(static_cast<Object*>(owned.release())), 0);
      // An item that was not added leaves a null entry, which the erase after the loop removes.
      if (!item) continue;
    }
    const DevicePoint at = PlacementAnchor(*item).ToDevice(viewPlane_, 0);
    const DevicePoint offset{at.x - reference.x, at.y - reference.y};
    document_.ModifyWithUndo(item, true);
    // Every item goes to the landing point first and then by its old distance to the reference:
    // reference (100, 100), item (130, 90) and landing (300, 200) end at (330, 190).
    item->SetPosition(landing, viewPlane_);
    item->MoveBy(offset, viewPlane_);
  }
  std::erase(workList_, nullptr);
}

// --- The view as the drop target ---

void CVeskView::dragEnterEvent(QDragEnterEvent* event) {
  const DevicePoint logical = ToLogical(ClientPointOf(*event));
  if (dataHelper_->ReadPlacement(event->mimeData(), logical)) {
    event->setDropAction(ActionFor(event->modifiers()));
    event->accept();
  } else {
    ActivateView(this);
    event->ignore();
  }
}

void CVeskView::dragMoveEvent(QDragMoveEvent* event) {
  OnUpdatePosition();
  // Entering asks only for a readable header; a move also needs clones pending in the helper.
  if (!dataHelper_->HasPending() || !ReadDragHeader(event->mimeData())) {
    event->ignore();
    return;
  }
  if (dataHelper_->IsDropPoint(ToLogical(ClientPointOf(*event)))) viewport()->update();
  event->setDropAction(ActionFor(event->modifiers()));
  event->accept();
}

void CVeskView::dragLeaveEvent(QDragLeaveEvent* event) {
  // In select mode the clones are discarded; in other modes they stay, and only the feedback is
  // hidden until the next move.
  dataHelper_->Drop(mouseMode_ == modeSelect);
  viewport()->update();
  event->accept();
}

// Changes no model data. It records the landing point and accepts the action; the items are placed
// in StartGrabDrag once the drag has returned.
void CVeskView::dropEvent(QDropEvent* event) {
  dataHelper_->Drop(true);
  viewport()->update();
  if (!dataHelper_->ReadHeader(event->mimeData(), ToLogical(ClientPointOf(*event)))) {
    event->ignore();
    return;
  }
  event->setDropAction(ActionFor(event->modifiers()));
  event->accept();
}

}  // namespace vesk
