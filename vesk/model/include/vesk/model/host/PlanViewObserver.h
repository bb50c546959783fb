#pragma once

#include <vector>

#include "vesk/model/items/Geometry.h"

namespace vesk {

class VeskItem;

// A 2-D view of a document as the document drives it: its selection list and
// mouse mode, its plane and scroll position, its frame, and the completion of
// a threaded calculation. A view registers with its document and removes
// itself before it goes.
class PlanViewObserver {
public:
  virtual ~PlanViewObserver() = default;

  // The selection list, in order; the items are borrowed.
  virtual std::vector<VeskItem*> GetSelection() const = 0;
  virtual void SetSelection(const std::vector<VeskItem*>& items) = 0;
  // The item left the model: the view keeps it in no list of its own (the
  // selection, the picks of its mouse mode).
  virtual void RemoveFromSelection(const VeskItem* item) {
    std::vector<VeskItem*> selection = GetSelection();
    if (std::erase(selection, item) > 0) SetSelection(selection);
  }
  // The model was replaced: the view keeps none of the old one's items.
  virtual void ForgetModelItems() { SetSelection({}); }
  // Back to select mode (mouse mode 1; a locked document keeps its mode),
  // then the document's views refreshed with hint 10000, marking the
  // document modified when asked.
  virtual void ReturnToSelectMode(bool modified) = 0;
  // Repaints the view, erasing its background.
  virtual void InvalidateView() = 0;
  virtual void SetPlane(int plane) = 0;
  // Scrolls so that the device point is at the view's scroll position.
  virtual void ScrollToDevicePoint(DevicePoint point) = 0;

  // The view's frame window.
  virtual bool IsFrameVisible() const = 0;
  virtual void ShowFrame(bool show) = 0;
  virtual void CloseFrame() = 0;
  // The frame shows the document's title again.
  virtual void UpdateFrameTitle() = 0;

  // Called on the calculation's worker thread when it ended (success false
  // also for an abort): the view must only post this to its own thread, where
  // it lets the document collect the results, and never wait.
  virtual void PostCalculationFinished(bool success) = 0;
};

}  // namespace vesk
