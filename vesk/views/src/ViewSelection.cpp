// Selecting in the 2-D view: hit tests, Ctrl-clicks, the rubber band, and
// deleting what is selected.
#include <algorithm>

#include "data_util/Environment.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/ModelInsertion.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/RectTracker.h"
#include "vesk/views/CVeskView.h"

namespace vesk {
namespace {

// The list order decides between overlapping items: the first hit wins.
VeskItem* FirstHit(const ItemList& items, DevicePoint point, int plane) {
  for (VeskItem* item : items)
    if (item->HitTest(point.x, point.y, plane, nullptr)) return item;
  return nullptr;
}

// Edges count, so rectangles that merely touch intersect: 0 to 10 meets 10 to 20. Both must have
// left <= right and top <= bottom.
bool Intersects(const Rect& a, const Rect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Compares addresses only and does not look into the item, so it may be asked about an item that
// has been deleted.
bool Contains(const std::vector<VeskItem*>& items, const VeskItem* item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

VeskItem* CVeskView::HitObject(DevicePoint point) const {
  const CurrentDocumentScope current(&document_);
  return FirstHit(document_.GetNetwork().GetAllObjects(), point, viewPlane_);
}

VeskItem* CVeskView::HitObservation(DevicePoint point) const {
  const CurrentDocumentScope current(&document_);
  return FirstHit(document_.GetNetwork().GetAllObservations(), point, viewPlane_);
}

VeskItem* CVeskView::HitElement(DevicePoint point) const {
  const CurrentDocumentScope current(&document_);
  // Elements are hit-tested with a device context, while objects and observations get by with a
  // null one.
  const DeviceContext dc = ClientContext();
  for (VeskItem* element : document_.GetDrawing().GetElements())
    if (element->HitTest(point.x, point.y, viewPlane_, &dc)) return element;
  return nullptr;
}

// Selected observations are passed over; only objects and elements are found here.
VeskItem* CVeskView::FindSelectedAt(DevicePoint point) const {
  const CurrentDocumentScope current(&document_);
  for (VeskItem* item : selection_)
    if ((item->IsObject() || item->IsDxfElement()) &&
        item->HitTest(point.x, point.y, viewPlane_, nullptr))
      return item;
  return nullptr;
}

// Keeps the selection free of duplicates, null and items the parameter block hides. An item
// already selected is removed with toggle and left alone without it. Observations go to the front
// and the rest to the end. Only this view is redrawn; telling the other views is up to the caller.
void CVeskView::SelectItem(VeskItem* item, bool toggle) {
  const ParameterBlock* block = Block();
  if (!item || (block && !block->IsItemShown(*item))) return;
  const auto found = std::find(selection_.begin(), selection_.end(), item);
  if (found != selection_.end()) {
    if (toggle) selection_.erase(found);
  } else if (item->IsObservation()) {
    selection_.insert(selection_.begin(), item);
  } else {
    selection_.push_back(item);
  }
  InvalidateView();
}

void CVeskView::ClearSelection() {
  selection_.clear();
  InvalidateView();
}

void CVeskView::ClearPicked() {
  pickedObjects_.clear();
  InvalidateView();
}

void CVeskView::ResetSelection() {
  selection_.clear();
  pickedObjects_.clear();
  SetMouseMode(modeSelect, true, CVeskDoc::hintRefresh, nullptr);
}

// Clears the view's pointers to an item that is about to go: selection, picks, grab and handle
// drag. The item must still exist at the call, because the address of its tracker is taken.
void CVeskView::RemoveFromSelection(const VeskItem* item) {
  std::erase(selection_, item);
  std::erase(pickedObjects_, item);
  if (grab_ && Contains(workList_, item)) EndGrab();
  // A handle drag of the element ends without touching it again.
  if (activeTracker_ == &item->tracker) EndDrag(&TrackerDrag::Cancel);
  InvalidateView();
}

void CVeskView::ForgetModelItems() {
  selection_.clear();
  pickedObjects_.clear();
  if (grab_) EndGrab();
  // A line still being drawn belongs to the view and not to the model, so its drag goes on.
  if (activeTracker_ && !newElement_) EndDrag(&TrackerDrag::Cancel);
  InvalidateView();
}

// With Ctrl, toggles the one item under the point. Without it, clears the selection and starts a
// rubber band, whose result arrives later in the callback.
void CVeskView::SelectAt(int keys, DevicePoint logical) {
  const CurrentDocumentScope current(&document_);
  if (keys & keyControl) {
    // The order sets the priority: objects, then elements, then observations.
    VeskItem* hit = HitObject(logical);
    if (!hit) hit = HitElement(logical);
    if (!hit) hit = HitObservation(logical);
    if (!hit) return;
    SelectItem(hit, true);
    // Looked up again because SelectItem may have added the item, removed it or refused it as
    // hidden.
    const bool selected = Contains(selection_, hit);
    document_.UpdateViews(false, selected ? CVeskDoc::hintSelection : CVeskDoc::hintRefresh, hit);
    return;
  }
  // Remembered before clearing, so that the views hear of a lost selection even if the band
  // catches nothing or does not start.
  const bool hadSelection = !selection_.empty();
  ClearSelection();
  // Kept in a member because the callback reads its rect after this function has returned.
  bandTracker_ = std::make_unique<ItemTracker>();
  bandTracker_->style = RectTracker::dottedLine;
  const bool started = TrackRubberBand(*bandTracker_, ToClient(logical), false,
                                       [this, keys, hadSelection](bool completed) {
                                         if (completed)
                                           SelectInBand(keys, bandTracker_->rect, hadSelection);
                                         else if (hadSelection)
                                           document_.UpdateViews(false, CVeskDoc::hintSelection,
                                                                 nullptr);
                                       });
  if (!started && hadSelection)
    document_.UpdateViews(false, CVeskDoc::hintSelection, nullptr);
}

void CVeskView::SelectInBand(int keys, Rect band, bool hadSelection) {
  const CurrentDocumentScope current(&document_);
  // A band may be dragged up or to the left, and Intersects needs ordered edges.
  band = band.Normalized();
  const DevicePoint topLeft = ToLogical({band.left, band.top});
  const DevicePoint bottomRight = ToLogical({band.right, band.bottom});
  const Rect area{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  const Network& network = document_.GetNetwork();
  for (VeskItem* object : network.GetAllObjects())
    if (const Rect bounds = object->GetBoundingRect(viewPlane_);
        !bounds.IsEmpty() && Intersects(bounds, area))
      SelectItem(object, false);
  // Elements lie under everything: a band catches them only with Shift (or
  // Caps Lock).
  if ((keys & keyShift) || IsShiftActive())
    for (VeskItem* element : document_.GetDrawing().GetElements())
      if (static_cast<DxfElement*>(element)->IsInRect(area, viewPlane_)) SelectItem(element, false);
  // Observations are a last resort: a band that caught an object or element leaves them out.
  // SelectAt emptied the selection beforehand, so the test speaks of this band alone.
  if (selection_.empty())
    for (VeskItem* item : network.GetAllObservations())
      if (static_cast<Observation*>(item)->IsInRect(area, viewPlane_)) SelectItem(item, false);
  // Nothing selected before and nothing now means no change to report.
  if (hadSelection || !selection_.empty())
    document_.UpdateViews(false, CVeskDoc::hintSelection, nullptr);
}

void CVeskView::DeleteSelection() {
  if (selection_.empty() || !ConfirmDelete("")) return;
  const CurrentDocumentScope current(&document_);
  const ParameterBlock* block = Block();
  // Removing an object takes its observations, which may be selected too:
  // each item is looked up in the selection as it stands at its turn.
  document_.BeginAction();
  // Walks a copy, since removals can shorten selection_ during the loop.
  for (VeskItem* item : std::vector<VeskItem*>(selection_)) {
    // The lookup has to stand before IsItemShown: an item that went with an earlier one may no
    // longer exist and must not be dereferenced. Hidden items are not deleted.
    if (!Contains(selection_, item) || (block && !block->IsItemShown(*item))) continue;
    RemoveFromModel(item);
  }
  // Closes the action opened before the loop, so that all removals fall into one. Without a
  // parameter block the first argument is false.
  document_.EndAction(block && block->autoCalculate != 0, false);
  // Passing no keys means Shift is not considered, so an unlocked view returns to select mode. No
  // object is named, as the deleted ones can no longer be referred to.
  FinishEdit(0, CVeskDoc::hintDeleted, nullptr);
}

}  // namespace vesk
