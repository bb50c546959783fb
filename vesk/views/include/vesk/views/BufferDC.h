#pragma once

#include <QImage>
#include <QPainter>

#include "vesk/model/items/Geometry.h"
#include "vesk/model/painting/DeviceContext.h"

namespace vesk {

class CVeskView;

// An off-screen picture of a box of a view's client area: a memory context
// prepared as the view prepares its own (mapping, resolution, scroll
// position), moved so that the box's top-left corner is the picture's
// origin, and filled with the background. A view draws into it and then
// copies it to the screen, so that drawing never flickers. Its thin lines
// are the ones a recording played into the view's buffer sets.
class BufferDC {
public:
  // `box` in client pixels; an empty box gives an empty picture.
  BufferDC(const CVeskView& view, const Rect& box);
  BufferDC(const BufferDC&) = delete;
  BufferDC& operator=(const BufferDC&) = delete;

  DeviceContext& GetMemoryDC() { return dc_; }
  const Rect& DeviceBox() const { return box_; }
  // Ends the drawing; the picture of the box.
  const QImage& Finish();
  // Ends the drawing and copies the picture to the target at the box's
  // top-left corner (the target's device units).
  void Flush(QPainter& target);

private:
  Rect box_;
  QImage image_;
  QPainter painter_;
  DeviceContext dc_;
};

}  // namespace vesk
