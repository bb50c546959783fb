// Changing the view's plane and bringing items into view.
#include <algorithm>

#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/CVesk3DView.h"
#include "vesk/views/CVeskView.h"

namespace vesk {

// Planes other than 0, 1 and 2 are ignored. Ends in select mode, which drops the picked objects
// and updates the views.
void CVeskView::SetViewPlane(int plane) {
  if (plane < 0 || plane > 2) return;
  const CurrentDocumentScope current(&document_);
  const QSize client = viewport()->size();
  // Must come before viewPlane_ changes, because AdaptOrigin reads the old plane from it.
  AdaptOrigin(plane, {client.width(), client.height()});
  viewPlane_ = plane;
  // The scroll sizes are set for the new plane first, so that the scrolling below works within its
  // range.
  UpdateScrollSizes();
  if (document_.GetPlayGround()) ScrollToPosition(origin_.ToDevice(viewPlane_, 0));
  InvalidateView();
  SetMouseMode(modeSelect, false, CVeskDoc::hintView, nullptr);
}

// Shifts origin_, which all planes share, from the old plane p to the new plane q. Each case
// aligns first, then moves by window sizes in the device units of p and of q, and last copies the
// scales that carry over.
void CVeskView::AdaptOrigin(int q, DevicePoint clientSize) {
  const int p = viewPlane_;
  PlayGround* frame = document_.GetPlayGround();
  if (p == q || !frame) return;
  const CurrentDocumentScope current(&document_);
  const int w = clientSize.x;
  const int h = clientSize.y;
  const Rect client{0, 0, w, h};
  const Network& network = document_.GetNetwork();
  const auto align = [&](bool horizontal) {
    network.AlignToNeighbours(p, q, origin_, client, horizontal);
  };
  const auto move = [this](int plane, int dx, int dy) { origin_.MoveByDevice(dx, dy, plane, 0); };
  // Each screen axis of the new plane takes the scale the same screen axis
  // had, read before any is written.
  const double horizontal = frame->GetHorzScalePtr(p);
  // These are copies of the values. The function returns a reference, which the two lambdas below
  // assign to for plane q.
  const double vertical = frame->GetVertScalePtr(p);
  const auto copyHorizontal = [&] { frame->GetHorzScalePtr(q) = horizontal; };
  const auto copyVertical = [&] { frame->GetVertScalePtr(q) = vertical; };

  const auto pair = [p, q](int from, int to) { return p == from && q == to; };
  // Alike in both directions. In a window 600 high the origin moves by 600 in the old plane and by
  // -300 in the new one; the horizontal scale of the new plane is left alone.
  if (pair(1, 0) || pair(0, 1)) {
    align(false);
    move(p, 0, h);
    move(q, 0, -h / 2);
    copyVertical();
  } else if (pair(2, 0)) {
    align(true);
    align(false);
    move(p, 0, h);
    move(q, -w / 2, -h / 2);
    copyHorizontal();
    copyVertical();
  } else if (pair(0, 2)) {
    align(false);
    move(p, w, h);
    move(q, 0, -h / 2);
    copyHorizontal();
    copyVertical();
  } else {  // side and end, either way
    // The pairs left are 1 to 2 and 2 to 1. Only the horizontal scale carries over, and the move
    // in the new plane takes the full height, not half of it.
    align(true);
    move(p, 0, h);
    move(q, -w / 2, -h);
    copyHorizontal();
  }
}

// Scrolls no more than needed to show the item with a margin, and leaves alone an axis on which it
// already fits.
void CVeskView::LocateObject(VeskItem& item) {
  const CurrentDocumentScope current(&document_);
  if (document_.GetNetwork().MoveToEnd(item)) item.locateMark = 1;
  const QSize client = viewport()->size();
  const int w = client.width();
  const int h = client.height();
  DevicePoint s = ScrollPosition();
  const Rect visible{s.x, s.y, s.x + w, s.y + h};
  Rect wanted = item.GetBoundingRect(viewPlane_);
  // The margin is a fifteenth of the width and a tenth of the height: 60 pixels on each side in a
  // window of 900 by 600.
  wanted.left -= w / 15;
  wanted.right += w / 15;
  wanted.top -= h / 10;
  wanted.bottom += h / 10;
  const bool wideEnough = visible.left <= wanted.left && wanted.right <= visible.right;
  const bool highEnough = visible.top <= wanted.top && wanted.bottom <= visible.bottom;
  if (wideEnough && highEnough) {
    InvalidateView();
    return;
  }
  if (!highEnough) {
    // The far edge comes first and the near edge second, so an item larger than the window shows
    // its top. With h 600, a scroll position of 0 and a wanted range of 100 to 900, the first line
    // gives 300 and the second 100.
    if (visible.bottom < wanted.bottom) s.y = wanted.bottom - h;
    if (wanted.top < s.y) s.y = wanted.top;
  }
  if (!wideEnough) {
    if (visible.right < wanted.right) s.x = wanted.right - w;
    if (wanted.left < s.x) s.x = wanted.left;
  }
  ScrollToPosition(s);
  InvalidateView();
}

void CVeskView::LocateItem(VeskItem& item) {
  // One toggle for every observation: the first call shows the source.
  static bool locateSource = true;
  if (item.IsObservation()) {
    auto& observation = static_cast<Observation&>(item);
    VeskItem* end = locateSource ? observation.GetSource() : observation.GetTarget();
    // Flips even when the end is null. As the toggle is shared, showing the source of one
    // observation makes the next call show the target, also for another observation.
    locateSource = !locateSource;
    if (end) LocateObject(*end);
  } else if (item.IsDxfElement()) {
    // In the 3-D view when one is open.
    if (!LocateIn3DView(item, document_)) LocateObject(item);
  } else if (item.IsObject()) {
    LocateObject(item);
  }
}

}  // namespace vesk
