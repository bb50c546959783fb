#include "vesk/model/document/ParameterBlock.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <limits>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskObject.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {
namespace {

// The current time as the record stores it: seconds since 1970 in 32
// unsigned bits, held at the ends of that range rather than wrapped.
std::uint32_t CurrentDate() {
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
  return static_cast<std::uint32_t>(
      std::clamp<long long>(seconds, 0, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace

ParameterBlock::ParameterBlock() : date(CurrentDate()) {}

void ParameterBlock::Serialize(Archive& ar) {
  const unsigned v = ar.GetFileVersion();

  ExchangeAll(ar, project, task, comment, date, lengthUnit, axisOrder);
  for (AxisRange& axis : boundary) ExchangeAll(ar, axis.axisMin, axis.axisMax, axis.axisDefault);
  ExchangeAll(ar, iterationLimit, dim, connection);
  ExchangeAll(ar, weightStationLocFix, weightStationLocApx, weightStationLocUnk,
              weightStationRotFix, weightStationRotApx, weightStationRotUnk, weightTargetLocFix,
              weightTargetLocApx, weightTargetLocUnk);
  if (ar.HasField(v > 4)) {
    for (StdDevModel* model :
         {&stdDevDistance, &stdDevHorzAngle, &stdDevVertAngle, &stdDevHeightDiff, &stdDevScaleBar})
      model->Serialize(ar);
  } else {
    for (StdDevModel* model :
         {&stdDevDistance, &stdDevHeightDiff, &stdDevScaleBar, &stdDevHorzAngle, &stdDevVertAngle})
      model->SetFixed(ar.ReadDouble());
  }
  ExchangeAll(ar, marginX, marginY, reservedLength);
  for (double& zoom : axisZoom) Exchange(ar, zoom);
  // The frame's mapping divides by each factor.
  if (ar.IsLoading() && !HasUsableZoom())
    throw ArchiveError(ArchiveError::Cause::badFormat, "a zoom factor is 0 or not a number");
  ExchangeAll(ar, ellipseScale, reservedStepX, reservedStepY, ellipseColour);
  if (ar.HasField(v > 7)) Exchange(ar, relEllipseColour);
  if (ar.HasField(v > 1)) ExchangeAll(ar, directionColour, distanceColour, heightDiffColour, tripletColour);
  SerializeLogFont(ar, textFont);
  Exchange(ar, textColour);
  if (ar.HasField(v > 3)) Exchange(ar, showBoundary);
  if (ar.HasField(v > 4)) SerializeSwitches(ar, v);
  if (ar.HasField(v > 8)) ExchangeAll(ar, bwPrinting, tickMarks);
  if (ar.HasField(v > 9)) Exchange(ar, imageSizeFactor);
  if (ar.HasField(v > 10)) Exchange(ar, nameSizeFactor);
  if (ar.HasField(v > 11)) Exchange(ar, averageOnImport);
}

void ParameterBlock::SerializeSwitches(Archive& ar, unsigned v) {
  ExchangeAll(ar, showObjects, showPoints, showNames, abbreviatedNames);
  if (ar.HasField(v > 7)) ExchangeAll(ar, trueNames, showRelEllipses);
  Exchange(ar, showEllipses);
  if (ar.HasField(v > 6)) Exchange(ar, autoCalculate);
  ExchangeAll(ar, showDirections, showDistances, showHeightDiffs);
  if (ar.HasField(v > 6)) Exchange(ar, showDrawing);
  if (ar.HasField(v > 7)) Exchange(ar, showRelations);
  Exchange(ar, locked);
}

void ParameterBlock::ChangeUnit(int newUnit, bool keepBoundary) {
  if (newUnit == lengthUnit) return;
  const double f = UnitFactor(lengthUnit, newUnit);
  if (!keepBoundary)
    for (AxisRange& axis : boundary) {
      axis.axisMin *= f;
      axis.axisMax *= f;
      axis.axisDefault *= f;
    }
  // The block's own factor, so that a block other than the current
  // document's converts from its own unit.
  for (StdDevModel* model : {&stdDevDistance, &stdDevHeightDiff, &stdDevScaleBar})
    model->ScaleLengths(f);
  if (CVeskDoc* document = GetCurrentDocument()) document->ScaleObservationStdDevModels(newUnit);
  for (double* length :
       {&weightStationLocApx, &weightTargetLocApx, &reservedLength, &reservedStepX, &reservedStepY})
    *length *= f;
  // Millimetres of drawing per unit: the same network draws as large as before.
  for (double& zoom : axisZoom) zoom /= f;
  lengthUnit = newUnit;
}

void ParameterBlock::GetBoundary(BoundaryRecord& record, bool stored) const {
  if (stored) {
    CopyBoundary(record);
    return;
  }
  for (int axis = 0; axis < 3; ++axis) {
    record.Minimum(axis) = std::numeric_limits<double>::max();
    record.Maximum(axis) = -std::numeric_limits<double>::max();
    record.Default(axis) = 0.0;
  }
}

void ParameterBlock::CopyBoundary(BoundaryRecord& record) const {
  for (int axis = 0; axis < 3; ++axis) {
    record.Minimum(axis) = boundary[axis].axisMin;
    record.Maximum(axis) = boundary[axis].axisMax;
    record.Default(axis) = boundary[axis].axisDefault;
  }
}

void ParameterBlock::SetReasonableBoundary(BoundaryRecord& record, bool widen) {
  for (int axis = 0; axis < 3; ++axis) {
    if (widen) {
      const double c = (record.Maximum(axis) - record.Minimum(axis)) / 6.0;
      record.Minimum(axis) -= c;
      record.Maximum(axis) += c;
    }
    AxisRange& range = boundary[axis];
    range.axisMin = record.Minimum(axis);
    range.axisMax = record.Maximum(axis);
    range.axisDefault = std::max(range.axisMin, std::min(record.Default(axis), range.axisMax));
    record.Default(axis) = range.axisDefault;
  }
}

bool ParameterBlock::HasUsableZoom() const {
  return std::all_of(std::begin(axisZoom), std::end(axisZoom),
                     [](double zoom) { return std::isfinite(zoom) && zoom != 0.0; });
}

std::array<double, 3> ParameterBlock::GetZoom() const { return {axisZoom[0], axisZoom[1], axisZoom[2]}; }

void ParameterBlock::SetZoom(const std::array<double, 3>& zoom) {
  std::copy(zoom.begin(), zoom.end(), axisZoom);
}

bool ParameterBlock::IsItemShown(const VeskObject& item) const {
  const std::uint32_t kinds = item.Kinds();
  const auto is = [kinds](ClassKind kind) { return (kinds & KindBit(kind)) != 0; };
  if (is(ClassKind::point)) return showPoints != 0;
  if (is(ClassKind::object)) return showObjects != 0;
  if (is(ClassKind::direction)) return showDirections != 0;
  if (is(ClassKind::distance)) return showDistances != 0;
  if (is(ClassKind::triplet) || is(ClassKind::directionDistance)) return showDistances != 0 || showDirections != 0;
  if (is(ClassKind::heightDifference)) return showHeightDiffs != 0;
  if (is(ClassKind::relation)) return showRelations != 0;
  if (is(ClassKind::dxfElement)) return showDrawing != 0;
  return false;
}

double ParameterBlock::LineWidthFor(const DeviceContext& dc) const {
  return dc.IsPrinting() ? 3.0 * imageSizeFactor : 3.0;
}

ParameterBlock& GlobalDefaultParameterBlock() {
  static ParameterBlock block;
  return block;
}

void StartExtent(std::array<double, 6>& extent, int mode, const ParameterBlock* block) {
  constexpr double most = std::numeric_limits<double>::max();
  if (mode == 1) {
    BoundaryRecord boundary;
    if (block) block->GetBoundary(boundary, true);
    std::copy_n(boundary.Extent(), extent.size(), extent.begin());
  } else if (mode == 0) {
    extent = {most, most, most, -most, -most, -most};
  }
}

}  // namespace vesk
