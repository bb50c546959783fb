// Drawing elements in the 2-D view: drawing lines, dragging the handles of
// selected elements, and the cursors their trackers ask for.
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/ModeCursors.h"

namespace vesk {

// The context has no painter: it carries just the screen's resolution and the mapping that
// OnPrepareDC gives it, which is enough for hit tests and for placing trackers.
DeviceContext CVeskView::ClientContext() const {
  DeviceContext dc(nullptr, logicalDpiX(), logicalDpiY());
  OnPrepareDC(dc);
  return dc;
}

// Goes through the list in its order and stops at the first element hit, so of two overlapping
// elements the earlier one wins. Items of other kinds are skipped, which is what makes the cast
// valid. The element is null when the handle is hitNothing, so callers test the handle first.
std::pair<int, DxfElement*> CVeskView::FindHandleAt(DevicePoint client,
                                                    const std::vector<VeskItem*>& list) const {
  const CurrentDocumentScope current(&document_);
  const DeviceContext dc = ClientContext();
  for (VeskItem* item : list) {
    if (!item->IsDxfElement()) continue;
    auto* element = static_cast<DxfElement*>(item);
    const int handle = element->HitTestHandles(dc, client.x, client.y, viewPlane_);
    if (handle != RectTracker::hitNothing) return {handle, element};
  }
  return {RectTracker::hitNothing, nullptr};
}

// Works in two ways. While objects are picked, a handle of any element swaps modeCursor_;
// otherwise a handle of a selected element sets trackerCursor_. OnLButtonDown tries a handle drag
// in select mode only if trackerCursor_ is set, so holding Ctrl, which leaves it empty, sends the
// press to GrabAt.
void CVeskView::UpdateTrackerCursor(int keys, DevicePoint client) {
  trackerCursor_.reset();
  if (keys & keyControl) return;
  if (!pickedObjects_.empty()) {
    const int handle = FindHandleAt(client, document_.GetDrawing().GetElements()).first;
    if (handle == RectTracker::hitNothing || handle == RectTracker::hitMiddle) {
      if (modeCursorIsHandle_) modeCursor_ = previousCursor_;
      modeCursorIsHandle_ = false;
    } else if (!modeCursorIsHandle_) {
      // Saved just on the first move onto a handle. Without the flag, a second move would store
      // the handle cursor as the previous one and the mode's own cursor would be lost.
      previousCursor_ = modeCursor_;
      modeCursor_ = handleCursor_;
      modeCursorIsHandle_ = true;
    }
    return;
  }
  if (selection_.empty()) return;
  const auto [handle, element] = FindHandleAt(client, selection_);
  if (handle == RectTracker::hitNothing) return;
  if (const int index = element->tracker.CursorIndexAt(client); index != RectTracker::hitNothing)
    trackerCursor_ = TrackerCursorFor(index);
}

// Returns -1 when the press is left to the caller, which in select mode then grabs, and 0 when it
// was dealt with here, even if no drag started. In line mode a handle of a selected element is
// still changed in preference to beginning a new line.
int CVeskView::TrackElement(int keys, DevicePoint client, int kind) {
  const CurrentDocumentScope current(&document_);
  auto [handle, element] = FindHandleAt(client, selection_);
  if (handle == RectTracker::hitMiddle) return -1;
  if (handle == RectTracker::hitNothing) {
    // Select mode drags handles only; what it does not hit, it grabs.
    if (kind == 0) return -1;
    // The view owns the new element until the drag ends. A filled newElement_ also tells the later
    // steps that the element is not in the drawing yet.
    newElement_ = std::make_unique<DxfElement>(kind);
    element = newElement_.get();
  }
  // The picture without the element, under the drag's feedback.
  const QSize size = viewport()->size();
  QImage background(size, QImage::Format_RGB32);
  // All flags are saved, not just the shown bit, so an element that was already hidden does not
  // become visible when they are put back.
  const std::uint32_t flags = element->flags;
  element->flags &= ~VeskItem::flagShown;
  RenderInto(background, {0, 0, size.width(), size.height()});
  element->flags = flags;
  if (!newElement_) {
    const DeviceContext dc = ClientContext();
    element->UpdateTracker(viewPlane_, &dc);
  }
  // RemoveFromSelection compares this address with the item's tracker to learn whether the running
  // drag belongs to the item being removed.
  activeTracker_ = &element->tracker;
  const bool started = Track(element->tracker, client, std::move(background),
                             [this, keys, element](bool changed) {
                               FinishElementTrack(keys, element, changed);
                             });
  if (!started) {
    activeTracker_ = nullptr;
    newElement_.reset();
  }
  return 0;
}

void CVeskView::FinishElementTrack(int keys, DxfElement* element, bool changed) {
  activeTracker_ = nullptr;
  const CurrentDocumentScope current(&document_);
  // Taken out of the member at once, so that newElement_ is empty again on every way out. The raw
  // element pointer stays valid as long as made owns it.
  std::unique_ptr<DxfElement> made = std::move(newElement_);
  // This path does not touch the element, which matters when the drag is cancelled because the
  // element is being removed.
  if (!changed) {
    FinishEdit(keys, CVeskDoc::hintRefresh, nullptr);
    return;
  }
  try {
    if (!made) document_.ModifyWithUndo(element, true);
    if (element->tracker.kind == RectTracker::kindLine) {
      const Rect r = element->tracker.rect;
      // The corners are used as they stand, without normalizing, so the line keeps its direction:
      // a rect of 50, 80, 20, 10 puts vertex 0 at (50, 80) and vertex 1 at (20, 10).
      element->MoveVertex(0, ToLogical({r.left, r.top}), viewPlane_);
      element->MoveVertex(1, ToLogical({r.right, r.bottom}), viewPlane_);
    }
    if (!made) {
      FinishEdit(keys, CVeskDoc::hintChanged, element);
      return;
    }
    // Ownership passes to the drawing here, so from this point the returned item is used and not
    // the element pointer.
    VeskItem* added = document_.GetDrawing().AddElement(std::move(made), false);
    if (!added) {
      FinishEdit(keys, CVeskDoc::hintRefresh, nullptr);
      return;
    }
    ClearSelection();
    SelectItem(added, false);
    FinishEdit(keys, CVeskDoc::hintAdded, added);
  } catch (const std::exception& error) {
    ReportException(error, 0);
  }
}

}  // namespace vesk
