#pragma once

namespace vesk {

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

  // Per world axis X, Y, Z.
  AxisRange boundary[3];
  // Millimetres of drawing per world unit, per world axis.
  double axisZoom[3] = {1.0, 1.0, 1.0};
  // Frame margins of the drawing, millimetres.
  int marginX = 10;
  int marginY = 10;
  // Items report their long names rather than their short names.
  int trueNames = 1;
};

// The block of the whole run, used whenever no document is given.
ParameterBlock& GlobalDefaultParameterBlock();

}  // namespace vesk
