#pragma once

#include <QPoint>

#include "vesk/model/items/Geometry.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/DeviceContext.h"

class QStatusBar;
class QWidget;

namespace vesk {

// Whether a screen point lies in the window's client area (left and top
// inside, right and bottom outside).
bool PointInClient(const QWidget& window, QPoint screenPoint);
// The cursor position: in the window's client coordinates when one is given,
// else on the screen (negative on a screen left of the primary one).
QPoint CursorClientPos(const QWidget* window);
// The context's clip box in logical units: the area being repainted; the
// whole device when nothing clips.
Rect GetClientArea(const DeviceContext& dc);
// Clips the context to the window's client area (left so) and fills what is
// visible with the colour; returns that clip box in logical units.
Rect EraseClientArea(const QWidget& window, DeviceContext& dc, Colour colour);
// Sets the width of the status-bar pane whose "paneId" property is `paneId`:
// trunc(factor) when absolute, else trunc(width x factor). False, changing
// nothing, when the bar has no such pane.
bool ScaleColumnWidth(QStatusBar& bar, int paneId, double factor, bool absolute);

}  // namespace vesk
