#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "vesk/model/items/StdDevModel.h"
#include "vesk/model/painting/Colour.h"
#include "vesk/model/painting/LogFont.h"

namespace vesk {

class Archive;
class DeviceContext;
class VeskObject;

// World range of one axis of the drawing and the default coordinate of new
// items on it, in the block's length unit.
struct AxisRange {
  double axisMin = 0.0;
  double axisMax = 500.0;
  double axisDefault = 100.0;
  bool operator==(const AxisRange&) const = default;
};

// The boundary as the settings grid and the extents pass it: three minima,
// three maxima, three defaults (X, Y, Z each). Its first six values are an
// extent (minimum X, Y, Z, maximum X, Y, Z).
struct BoundaryRecord {
  std::array<double, 9> values{};

  double& Minimum(int axis) { return values[static_cast<std::size_t>(axis)]; }
  double& Maximum(int axis) { return values[static_cast<std::size_t>(axis) + 3]; }
  double& Default(int axis) { return values[static_cast<std::size_t>(axis) + 6]; }
  double* Extent() { return values.data(); }
};

// The font of texts in drawings, names among them, where a document sets
// none: its height in points, negated.
inline const LogFont defaultTextFont{-8, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0x22, "Arial"};

// The display and calculation settings of a document. Each document's
// coordinate frame holds one; the global default block stands in when there
// is no current document. Lengths are in the block's length unit, angles in
// gon.
class ParameterBlock {
public:
  // Defaults everywhere, the date the time of construction.
  ParameterBlock();
  virtual ~ParameterBlock() = default;
  ParameterBlock(const ParameterBlock&) = default;
  ParameterBlock& operator=(const ParameterBlock&) = default;

  // The stored record; a loading archive reads only what its file version
  // holds and leaves the rest as it is.
  virtual void Serialize(Archive& ar);

  // Converts the block, and the current document's observation models, to
  // another length unit; the boundary stays as it is with `keepBoundary`.
  // The zoom factors follow the unit, so that a drawing keeps its size.
  void ChangeUnit(int newUnit, bool keepBoundary);
  // The stored boundary, or with `stored` false an empty extent (minima
  // +DBL_MAX, maxima -DBL_MAX, defaults 0) to accumulate into.
  void GetBoundary(BoundaryRecord& record, bool stored) const;
  void CopyBoundary(BoundaryRecord& record) const;
  // Stores the record, widened by a sixth of each range on both sides with
  // `widen`; each default is clamped into its range (the minimum wins when the
  // range is inverted) in the block and in the record.
  void SetReasonableBoundary(BoundaryRecord& record, bool widen);
  std::array<double, 3> GetZoom() const;
  // Every zoom factor is finite and not 0, as the frame's mapping needs.
  bool HasUsableZoom() const;
  void SetZoom(const std::array<double, 3>& zoom);
  // The view filter's switch for the item's kind; false for other objects.
  bool IsItemShown(const VeskObject& item) const;
  // Width of drawn lines in device units: 3 on screen, scaled by the image
  // size factor when printing.
  double LineWidthFor(const DeviceContext& dc) const;

  bool operator==(const ParameterBlock&) const = default;

  int bwPrinting = 0;
  // Printing draws tick marks and their labels on the frame.
  int tickMarks = 1;
  // Printing: size factor of object symbols and line widths, and of names.
  double imageSizeFactor = 4.0;
  double nameSizeFactor = 4.0;
  // Header texts.
  std::string project;
  std::string task;
  std::string comment;
  // Seconds since 1 January 1970, as stored: unsigned 32 bits (to 2106).
  std::uint32_t date = 0;
  // 0 metres, 1 millimetres, 2 feet, 3 inches.
  int lengthUnit = 0;
  // Axis labelling: 0 "xyz", 1 "zxy" (see AxisName).
  int axisOrder = 0;
  // Per world axis X, Y, Z.
  AxisRange boundary[3];
  // Millimetres of drawing per world unit, per world axis.
  double axisZoom[3] = {1.0, 1.0, 1.0};
  // Weights handed to the adjustment per component state Fix, Wgt, Unk; only
  // the Apx ones are edited and sent.
  double weightStationLocFix = 12700.0;
  double weightStationLocApx = 10000.0;
  double weightStationLocUnk = 1e-20;
  double weightStationRotFix = 12700.0;
  double weightStationRotApx = 0.1;
  double weightStationRotUnk = 1e-20;
  double weightTargetLocFix = 12700.0;
  double weightTargetLocApx = 1000.0;
  double weightTargetLocUnk = 1e-20;
  // Default standard-deviation models per component kind.
  StdDevModel stdDevScaleBar = FixedStdDevModel(0.0001);
  StdDevModel stdDevHorzAngle = FixedStdDevModel(0.0005);
  StdDevModel stdDevVertAngle = FixedStdDevModel(0.0005);
  StdDevModel stdDevDistance = FixedStdDevModel(0.000001);
  StdDevModel stdDevHeightDiff = FixedStdDevModel(0.001);
  // Stored values without further use; the lengths follow the unit.
  double reservedLength = 1.0;
  int iterationLimit = 20;
  // Dimension of the adjustment.
  int dim = 3;
  int connection = 0;
  // Frame margins of the drawing, millimetres.
  int marginX = 10;
  int marginY = 10;
  double reservedStepX = 50.0;
  double reservedStepY = 50.0;
  // Magnification of error ellipses in drawings.
  double ellipseScale = 10000.0;
  Colour ellipseColour = Rgb(0, 0, 0);
  Colour relEllipseColour = Rgb(128, 128, 128);
  Colour directionColour = Rgb(255, 0, 0);
  Colour distanceColour = Rgb(0, 0, 255);
  Colour heightDiffColour = Rgb(0, 255, 0);
  Colour tripletColour = Rgb(128, 0, 128);
  // Font and colour of texts in drawings; the font holds points (negated).
  LogFont textFont = defaultTextFont;
  Colour textColour = Rgb(9, 0, 0);
  // Display switches.
  int showBoundary = 1;
  int showNames = 1;
  // Labels show abbreviations rather than names.
  int abbreviatedNames = 0;
  // Items report their long names rather than their short names.
  int trueNames = 1;
  int showEllipses = 0;
  int showRelEllipses = 0;
  // Recalculate at the end of every document action.
  int autoCalculate = 0;
  // View filters: stations and scale bars, points, the observation kinds,
  // drawing elements.
  int showObjects = 1;
  int showPoints = 1;
  int showDirections = 1;
  int showDistances = 1;
  int showHeightDiffs = 1;
  int showRelations = 1;
  int showDrawing = 1;
  // The document is locked against editing.
  int locked = 0;
  // Imports average the imported standard deviations per kind.
  int averageOnImport = 1;

private:
  void SerializeSwitches(Archive& ar, unsigned version);
};

// The block of the whole run, used whenever no document is given.
ParameterBlock& GlobalDefaultParameterBlock();

// Where a search for the items' extent (minimum X, Y, Z, then maximum X, Y,
// Z) starts: mode 1 the block's stored boundary (zeros without a block), 0 an
// empty extent; any other mode leaves `extent` as the caller gave it.
void StartExtent(std::array<double, 6>& extent, int mode, const ParameterBlock* block);

}  // namespace vesk
