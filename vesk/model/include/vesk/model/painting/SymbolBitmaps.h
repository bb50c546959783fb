#pragma once

#include "vesk/model/items/Geometry.h"

class QImage;

namespace vesk {

// The symbol bitmaps of objects, by resource id: images 300 (point), 301
// (scale bar), 302 (station), 304 (fully fixed point) are black where the
// symbol is transparent; masks 307, 308, 309 are black where it is opaque and
// white elsewhere. Any other id gives a null image. Made once, shared.
const QImage& SymbolBitmap(int id);
// Width and height of the bitmap; (0, 0) for an unknown id.
DevicePoint SymbolBitmapSize(int id);

}  // namespace vesk
