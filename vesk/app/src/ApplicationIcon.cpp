/*
 * Draws the application icon, a round target with a red cross, once for each pixel size instead of
 * scaling one picture. `PaintTarget` works in fixed canvas units, and the painter's scale maps
 * them to pixels.
 */
#include "vesk/app/ApplicationIcon.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>

namespace vesk {
namespace {

// The target is drawn on a 64 x 64 canvas.
constexpr double targetCanvas = 64;

const QColor plateInk(16, 48, 96);
const QColor crossInk(200, 24, 24);

void PaintTarget(QPainter& p) {
  const QPointF centre(targetCanvas / 2, targetCanvas / 2);
  const double radius = 29;
  const QRectF plate(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(plate);
  // Angles in sixteenths of a degree, counter-clockwise from three o'clock.
  p.setBrush(plateInk);
  // The two quarters run from 90 to 180 and from 270 to 360 degrees: upper left and lower right.
  // The others stay white.
  p.drawPie(plate, 90 * 16, 90 * 16);
  p.drawPie(plate, 270 * 16, 90 * 16);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(plateInk, 4));
  // A pen 4 wide around radius 27 covers 25 to 29, ending flush with the plate.
  p.drawEllipse(centre, radius - 2, radius - 2);
  p.setPen(QPen(crossInk, 3, Qt::SolidLine, Qt::FlatCap));
  p.drawLine(centre - QPointF(10, 0), centre + QPointF(10, 0));
  p.drawLine(centre - QPointF(0, 10), centre + QPointF(0, 10));
}

}  // namespace

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // At size 16 the factor is 0.25.
    painter.scale(size / targetCanvas, size / targetCanvas);
    PaintTarget(painter);
    painter.end();
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace vesk
