#pragma once

#include <memory>

namespace vesk {

class VeskObject;

// The destination (of the source's class) takes the source's values through
// that class's assignment; for other classes nothing is copied. A frame or a
// destination of another class is a programming error: reported, nothing
// copied.
void CopyItemValues(VeskObject& destination, const VeskObject& source);

// A copy of a station, point, scale bar or observation. A direction-distance
// copied deeply (deep > 0) is rebuilt from clones of its bound direction and
// distance. Null for a null source and for any other class (a frame is a
// reported programming error).
std::unique_ptr<VeskObject> CloneItem(const VeskObject* source, int deep);

}  // namespace vesk
