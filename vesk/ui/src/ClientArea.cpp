/*
 * Helpers for the drawable area of a window and for status bar panes. Erasing first narrows the
 * painter's clip to the window, then fills what GetClientArea reports for that clip in logical
 * units.
 */
#include "vesk/ui/ClientArea.h"

#include <cmath>

#include <QCursor>
#include <QPaintDevice>
#include <QPainter>
#include <QStatusBar>
#include <QVariant>
#include <QWidget>

namespace vesk {

bool PointInClient(const QWidget& window, QPoint screenPoint) {
  // The far edges are outside: a window 100 wide takes x from 0 to 99.
  const QPoint local = window.mapFromGlobal(screenPoint);
  return local.x() >= 0 && local.y() >= 0 && local.x() < window.width() &&
         local.y() < window.height();
}

QPoint CursorClientPos(const QWidget* window) {
  const QPoint screen = QCursor::pos();
  return window ? window->mapFromGlobal(screen) : screen;
}

Rect GetClientArea(const DeviceContext& dc) {
  const QPainter* painter = dc.Painter();
  if (!painter || !painter->device()) return {};
  QRect box(0, 0, painter->device()->width(), painter->device()->height());
  // toAlignedRect rounds outwards, so partly covered pixels stay in the area.
  if (painter->hasClipping()) box &= painter->clipBoundingRect().toAlignedRect();
  // Left plus width is used because QRect::right() is one less: 799 for a box 800 wide from 0.
  // Normalized puts the edges in order when the mapping flips an axis.
  return dc.DPtoLP(Rect{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()})
      .Normalized();
}

Rect EraseClientArea(const QWidget& window, DeviceContext& dc, Colour colour) {
  if (QPainter* painter = dc.Painter()) painter->setClipRect(window.rect(), Qt::IntersectClip);
  const Rect box = GetClientArea(dc);
  dc.FillRect(box, colour);
  return box;
}

bool ScaleColumnWidth(QStatusBar& bar, int paneId, double factor, bool absolute) {
  for (QWidget* pane : bar.findChildren<QWidget*>()) {
    const QVariant id = pane->property("paneId");
    if (!id.isValid() || id.toInt() != paneId) continue;
    // With `absolute` the factor is the width itself. Otherwise a pane of 75 with factor 1.25
    // gives 93.75, cut to 93.
    const double width = absolute ? factor : pane->minimumWidth() * factor;
    pane->setMinimumWidth(static_cast<int>(std::trunc(width)));
    return true;
  }
  return false;
}

}  // namespace vesk
