#pragma once

#include <optional>

#include <QCursor>

namespace vesk {

// The cursor of a mouse mode of the 2-D view: the arrow for select mode, the
// cross for zoom, and for each add mode a cross hair marked with what it
// adds; none for other modes.
std::optional<QCursor> CursorForMode(int mode);
// The cursor over a drawing element's handle while objects are picked: a
// cross hair marked with a handle's square.
QCursor HandleCursor();
// The tracker's cursor for an entry of its cursor table (a handle 0-7, 8 its
// middle, 9 its hatched border).
QCursor TrackerCursorFor(int index);

}  // namespace vesk
