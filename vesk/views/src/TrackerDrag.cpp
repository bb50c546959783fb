/*
 * Drags one handle of a RectTracker, or the whole rectangle, and changes the tracker's own
 * rectangle as the mouse moves. The constructor saves the starting rectangle and the grab offset,
 * each Move recomputes the rectangle and the feedback frame that DrawFeedback paints, and Finish,
 * Abandon or Cancel ends the drag. The results of Finish and Abandon tell whether the rectangle
 * differs from its start.
 */
#include "vesk/views/TrackerDrag.h"

#include <QPainter>
#include <algorithm>

#include "vesk/model/painting/RectTracker.h"

namespace vesk {
namespace {

QRect ToQRect(const Rect& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

}  // namespace

TrackerDrag::TrackerDrag(RectTracker& tracker, int handle, DevicePoint point,
                         DevicePoint clientSize, std::optional<QImage> background)
    : tracker_(tracker),
      handle_(std::clamp(handle, 0, RectTracker::hitMiddle)),
      saved_(tracker.rect),
      size_{tracker.rect.right - tracker.rect.left, tracker.rect.bottom - tracker.rect.top},
      background_(std::move(background)) {
  tracker_.aspectRatio = clientSize.y != 0 ? static_cast<double>(clientSize.x) / clientSize.y : 0.0;
  const RectTracker::ModifyPointers moved = tracker_.GetModifyPointers(handle_);
  // Keeps the handle from jumping to the mouse: a handle at x 100 pressed at 103 gives offset 3,
  // so a later point at 120 puts it at 117.
  offset_ = {point.x - moved.at.x, point.y - moved.at.y};
}

bool TrackerDrag::Follow(DevicePoint point, bool ending) {
  const Rect old = tracker_.rect;
  const RectTracker::ModifyPointers moved = tracker_.GetModifyPointers(handle_);
  if (moved.x) *moved.x = point.x - offset_.x;
  if (moved.y) *moved.y = point.y - offset_.y;
  // A move sets one corner; the opposite one is rebuilt from the starting size, so the rectangle
  // cannot stretch.
  if (handle_ == RectTracker::hitMiddle) {
    tracker_.rect.right = tracker_.rect.left + size_.x;
    tracker_.rect.bottom = tracker_.rect.top + size_.y;
  }
  tracker_.AdjustRect(handle_);
  const bool changed = !(tracker_.rect == old);
  // An unchanged rectangle keeps the feedback already shown, but the ending call goes on so that
  // OnChangedRect is still told.
  if (!changed && !ending) return false;
  feedback_.reset();
  tracker_.OnChangedRect(old);
  if (ending) return true;
  drawn_ = true;
  // The frame of the rectangle as the drag shows it: hatched borders as wide
  // as their handles, others one pixel.
  Rect shown = tracker_.rect;
  if (tracker_.kind == RectTracker::kindRectangle) shown = shown.Normalized();
  int frame = 1;
  if (tracker_.style & RectTracker::hatchedBorder) {
    // A handle size of 8 gives a frame of 7, added outside the rectangle on each side.
    frame = std::max(1, tracker_.GetHandleSize(shown) - 1);
    shown.Inflate(frame);
  }
  feedback_ = shown;
  frameSize_ = {frame, frame};
  return true;
}

bool TrackerDrag::Move(DevicePoint point) { return Follow(point, false); }

bool TrackerDrag::Finish(DevicePoint point) {
  Follow(point, true);
  return End();
}

bool TrackerDrag::Abandon() { return End(); }

bool TrackerDrag::End() {
  feedback_.reset();
  // The ending call never sets `drawn_`, so a press and release without a changing Move between
  // them restores the start, even if the release point lay elsewhere.
  if (!drawn_) tracker_.rect = saved_;
  return !(tracker_.rect == saved_);
}

bool TrackerDrag::Cancel() {
  feedback_.reset();
  tracker_.rect = saved_;
  return false;
}

void TrackerDrag::DrawFeedback(QPainter& painter) const {
  if (!feedback_) return;
  const Rect& r = *feedback_;
  painter.save();
  if (tracker_.kind == RectTracker::kindLine) {
    painter.setPen(QPen(Qt::black, 0));
    painter.drawLine(r.left, r.top, r.right, r.bottom);
    const int s = tracker_.GetHandleSize(r);
    for (const QPoint end : {QPoint(r.left, r.top), QPoint(r.right, r.bottom)})
      painter.fillRect(end.x() - s / 2, end.y() - s / 2, s, s, Qt::black);
  } else {
    // The frame alone: the rectangle less its inside, in a half-tone.
    const QRect outer = ToQRect(r.Normalized());
    const QRect inner = outer.adjusted(frameSize_.x, frameSize_.y, -frameSize_.x, -frameSize_.y);
    QRegion frame(outer);
    // A rectangle no wider or higher than twice the frame has no inside and is filled whole.
    if (inner.isValid()) frame -= QRegion(inner);
    painter.setClipRegion(frame);
    painter.fillRect(outer, QBrush(Qt::black, Qt::Dense4Pattern));
  }
  painter.restore();
}

}  // namespace vesk
