#pragma once

#include <QWidget>

#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/painting/Colour.h"

namespace vesk {

// The error ellipse of one plane of an item, drawn centred in the picture at
// the magnification the views draw with (the current block's ellipse
// scale) in the ellipse colour.
class EllipsePicture : public QWidget {
public:
  explicit EllipsePicture(QWidget* parent = nullptr);

  // Copies of the item's ellipses and position.
  void SetData(const ErrorEllipses& ellipses, const Location& location, Colour colour);
  int Plane() const { return plane_; }
  // 0 plan, 1 side, 2 end; the picture is repainted.
  void SetPlane(int plane);
  const ErrorEllipses& Ellipses() const { return ellipses_; }
  // The position the picture is centred on.
  const Location& ItemLocation() const { return location_; }
  Colour EllipseColour() const { return colour_; }

  QSize sizeHint() const override { return {160, 160}; }

protected:
  void paintEvent(QPaintEvent* event) override;

private:
  ErrorEllipses ellipses_;
  Location location_;
  Colour colour_ = 0;
  int plane_ = 0;
};

}  // namespace vesk
