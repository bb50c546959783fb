/*
 * Draws one rectangle of a view into an off-screen image, which Flush finishes and copies to the
 * target at the rectangle's top left corner.
 */
#include "vesk/views/BufferDC.h"

#include <algorithm>

#include "vesk/model/painting/QtConversions.h"
#include "vesk/views/CVeskView.h"

namespace vesk {

BufferDC::BufferDC(const CVeskView& view, const Rect& box)
    : box_(box.Normalized()),
      image_(std::max(0, box_.right - box_.left), std::max(0, box_.bottom - box_.top),
             QImage::Format_RGB32),
      dc_(&painter_, view.logicalDpiX(), view.logicalDpiY()) {
  image_.fill(ToQColor(dc_.GetBkColor()));
  if (image_.isNull()) return;
  painter_.begin(&image_);
  view.OnPrepareDC(dc_);
  // The buffer of a view whose picture is otherwise played from a recording.
  dc_.UseThinLines(true);
  // Moves the origin the view has just set, so that the box's corner falls on image pixel (0, 0):
  // with a left edge of 100, x 130 lands on 30.
  const DevicePoint origin = dc_.GetViewportOrg();
  dc_.SetViewportOrg({origin.x - box_.left, origin.y - box_.top});
}

const QImage& BufferDC::Finish() {
  if (painter_.isActive()) painter_.end();
  return image_;
}

void BufferDC::Flush(QPainter& target) { target.drawImage(box_.left, box_.top, Finish()); }

}  // namespace vesk
