#pragma once

#include <optional>

#include <QImage>

#include "vesk/model/items/Geometry.h"

class QPainter;

namespace vesk {

class RectTracker;

// One drag of a tracker's rectangle by the mouse, in client pixels: moving
// it by its middle, resizing it by a handle, a rubber band or a line. The
// view feeds it the mouse events; its feedback is drawn over the view's
// picture (or over a picture of its own) rather than inverted on screen.
class TrackerDrag {
public:
  // Starts from the point with handle 0-8 (8 moves the whole rectangle);
  // the client width and height give the tracker's aspect ratio. A
  // background, when given, is shown under the feedback instead of the
  // view's picture.
  TrackerDrag(RectTracker& tracker, int handle, DevicePoint point, DevicePoint clientSize,
              std::optional<QImage> background = std::nullopt);

  // The mouse moved: the rectangle follows; whether the feedback changed.
  bool Move(DevicePoint point);
  // The left button went up at the point: the drag is over. Whether the
  // rectangle differs from what it was; a drag that never moved it gives it
  // back unchanged.
  bool Finish(DevicePoint point);
  // The mouse is lost to another window: the drag is over where it is.
  bool Abandon();
  // Escape or the right button: the rectangle is what it was; false.
  bool Cancel();

  // The drag frame, or for a line the line and its two end handles.
  void DrawFeedback(QPainter& painter) const;
  const std::optional<QImage>& Background() const { return background_; }

private:
  // Writes the point into the coordinates the handle moves; true when the
  // rectangle changed or the drag ends, so that the feedback is redrawn.
  bool Follow(DevicePoint point, bool ending);
  bool End();

  RectTracker& tracker_;
  int handle_;
  Rect saved_;
  DevicePoint offset_;
  DevicePoint size_;
  bool drawn_ = false;
  // The feedback rectangle and the width of its frame; none while nothing
  // is drawn.
  std::optional<Rect> feedback_;
  DevicePoint frameSize_;
  std::optional<QImage> background_;
};

}  // namespace vesk
