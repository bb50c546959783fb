#pragma once

#include <QColor>
#include <QFont>

#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"

namespace vesk {

QColor ToQColor(Colour c);
// The stored font at a height in device pixels (none set when not positive).
QFont ToQFont(const LogFont& font, int pixelHeight);

}  // namespace vesk
