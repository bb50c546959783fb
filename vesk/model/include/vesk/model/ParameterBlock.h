#pragma once

#include "vesk/model/Colour.h"
#include "vesk/model/LogFont.h"
#include "vesk/model/StdDevModel.h"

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

  // Printing: size factor of object symbols and line widths, and of names.
  double imageSizeFactor = 4.0;
  double nameSizeFactor = 4.0;
  // 0 metres, 1 millimetres, 2 feet, 3 inches.
  int lengthUnit = 0;
  // Axis labelling: 0 "xyz", 1 "zxy" (see AxisName).
  int axisOrder = 0;
  // Per world axis X, Y, Z.
  AxisRange boundary[3];
  // Millimetres of drawing per world unit, per world axis.
  double axisZoom[3] = {1.0, 1.0, 1.0};
  // Default standard-deviation models per component kind.
  StdDevModel stdDevScaleBar = FixedStdDevModel(0.0001);
  StdDevModel stdDevHorzAngle = FixedStdDevModel(0.0005);
  StdDevModel stdDevVertAngle = FixedStdDevModel(0.0005);
  StdDevModel stdDevDistance = FixedStdDevModel(0.000001);
  StdDevModel stdDevHeightDiff = FixedStdDevModel(0.001);
  // Frame margins of the drawing, millimetres.
  int marginX = 10;
  int marginY = 10;
  // Font and colour of texts in drawings; the font holds points (negated).
  LogFont textFont{-8, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0x22, "Arial"};
  Colour textColour = Rgb(9, 0, 0);
  // Magnification of error ellipses in drawings.
  double ellipseScale = 10000.0;
  Colour ellipseColour = Rgb(0, 0, 0);
  Colour relEllipseColour = Rgb(128, 128, 128);
  Colour directionColour = Rgb(255, 0, 0);
  Colour distanceColour = Rgb(0, 0, 255);
  Colour heightDiffColour = Rgb(0, 255, 0);
  Colour tripletColour = Rgb(128, 0, 128);
  // Labels show abbreviations rather than names.
  int abbreviatedNames = 0;
  // Items report their long names rather than their short names.
  int trueNames = 1;
  // View filters of the observation kinds.
  int showDirections = 1;
  int showDistances = 1;
  int showHeightDiffs = 1;
};

// The block of the whole run, used whenever no document is given.
ParameterBlock& GlobalDefaultParameterBlock();

}  // namespace vesk
