#pragma once

#include "vesk/model/Colour.h"
#include "vesk/model/LogFont.h"

namespace vesk {

class DeviceContext;

// World range of one axis of the drawing and the default coordinate of new
// items on it, in the block's length unit.
struct AxisRange {
  double axisMin = 0.0;
  double axisMax = 500.0;
  double axisDefault = 100.0;
};

// The display and calculation settings of a document. Each document's
// coordinate frame holds one; the global default block stands in when there
// is no document.
class ParameterBlock {
public:
  virtual ~ParameterBlock() = default;

  // Width of drawn lines in device units: 3 on screen, scaled by the image
  // size factor when printing.
  double LineWidthFor(const DeviceContext& dc) const;

  // Printing: size factor of object symbols and line widths.
  double imageSizeFactor = 4.0;
  // Per world axis X, Y, Z.
  AxisRange boundary[3];
  // Millimetres of drawing per world unit, per world axis.
  double axisZoom[3] = {1.0, 1.0, 1.0};
  // Frame margins of the drawing, millimetres.
  int marginX = 10;
  int marginY = 10;
  // Font and colour of texts in drawings; the font holds points (negated).
  LogFont textFont{-8, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0x22, "Arial"};
  Colour textColour = Rgb(9, 0, 0);
  // Items report their long names rather than their short names.
  int trueNames = 1;
};

// The block of the whole run, used whenever no document is given.
ParameterBlock& GlobalDefaultParameterBlock();

}  // namespace vesk
