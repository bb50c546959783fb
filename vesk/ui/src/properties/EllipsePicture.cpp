/*
 * Paints the error ellipse of one plane at the centre of a widget. The setters store their values
 * and ask for a repaint, and paintEvent draws from what is stored.
 */
#include "vesk/ui/properties/EllipsePicture.h"

#include <QPainter>

#include "vesk/model/painting/DeviceContext.h"

namespace vesk {

EllipsePicture::EllipsePicture(QWidget* parent) : QWidget(parent) {
  setMinimumSize(sizeHint());
}

void EllipsePicture::SetData(const ErrorEllipses& ellipses, const Location& location,
                             Colour colour) {
  ellipses_ = ellipses;
  location_ = location;
  colour_ = colour;
  update();
}

void EllipsePicture::SetPlane(int plane) {
  plane_ = plane;
  update();
}

void EllipsePicture::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  DeviceContext dc(&painter, logicalDpiX(), logicalDpiY());
  // The item's device point in its plane falls on the picture's centre.
  const DevicePoint at = location_.ToDevice(plane_, 0);
  // In a widget 200 wide, an item at x 1500 gets the origin -1400, so that 1500 lands on 100.
  dc.SetViewportOrg({width() / 2 - at.x, height() / 2 - at.y});
  ellipses_.Draw(dc, at.x, at.y, plane_, colour_);
}

}  // namespace vesk
