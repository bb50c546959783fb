#pragma once

#include <optional>

#include <QCursor>

namespace vesk {

// The cursor of a mouse mode of the 2-D view: the arrow for select mode, the
// cross for zoom, and for each add mode a cross hair marked with what it
// adds; none for other modes.
std::optional<QCursor> CursorForMode(int mode);

}  // namespace vesk
