#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace vesk {

// How every window of the program is kept where the user can reach all of
// it: inside the available area of a screen (the screen less its panels),
// shrunk where it is larger than that area.

// The rectangle shrunk to the area's size where it is larger, then moved the
// least distance that puts it inside the area.
QRect FitInto(QRect rect, const QRect& area);

// The available area of the screen that holds the point; the primary
// screen's when none does.
QRect AvailableAreaAt(QPoint point);

// Which corner of a window's frame goes on the point it is placed at.
enum class Anchor { topLeft, bottomRight };

// A window about to show (or shown) is sized for its contents, at least to
// its size hint, and placed with the anchor's corner of its frame (the window
// with its decoration) on the point, then fitted into the available area of
// the screen there.
void PlaceOnScreen(QWidget& window, QPoint point, Anchor anchor);

// Moves a shown window, and shrinks it where it is larger, so that its frame
// lies inside the available area of its screen; its size is otherwise kept.
void KeepOnScreen(QWidget& window);

}  // namespace vesk
