/*
 * Works out a standard deviation that is either fixed or depends on the distance of an
 * observation. The kind selects the formula in Evaluate, and the same few numbers serve them all:
 * value is the fixed result, the start of a ramp, the base of a line or the numerator of the
 * inverse law.
 */
#include "vesk/model/items/StdDevModel.h"

#include <cmath>
#include <numbers>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObjectPool.h"
#include "vesk/model/items/Observation.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk {

void* StdDevModel::operator new(std::size_t size) { return AllocateModelMemory(size); }

void StdDevModel::operator delete(void* block, std::size_t size) { ReleaseModelMemory(block, size); }

void StdDevModel::SetFixed(double v) {
  kind = kindFixed;
  value = v;
  highValue = v;
}

void StdDevModel::SetBounds(double low, double high) {
  lowBound = low;
  highBound = high;
}

std::string StdDevModel::KindName() const {
  // Indexed by kind, so the order must follow the kind constants.
  static const char* const names[] = {"fixed", "ramp", "func.", "func."};
  return kind >= kindFixed && kind <= kindInverse ? names[kind] : "";
}

bool StdDevModel::Differs(const StdDevModel& other) const {
  return kind != other.kind || value != other.value || highValue != other.highValue ||
         lowBound != other.lowBound || highBound != other.highBound || slope != other.slope;
}

void StdDevModel::ScaleUnits(int newUnit) {
  ScaleLengths(UnitFactor(CurrentParameterBlock().lengthUnit, newUnit));
}

void StdDevModel::ScaleLengths(double factor) {
  value *= factor;
  highValue *= factor;
  lowBound *= factor;
  highBound *= factor;
}

double StdDevModel::Evaluate(const Observation* observation) const {
  if (kind == kindFixed) return value;
  const double d = observation ? observation->ComputeDistance() : 0.0;
  switch (kind) {
    case kindRamp:
      if (d >= highBound) return highValue;
      // Equal or reversed bounds would spoil the division below. Otherwise, with value 2,
      // highValue 6 and bounds 10 and 30, a distance of 20 gives 2 + 4 / 20 * 10 = 4.
      if (d < lowBound || highBound <= lowBound) return value;
      return value + (highValue - value) / (highBound - lowBound) * (d - lowBound);
    case kindLinear: return value + d * slope;
    case kindInverse:
      // The quotient is a small angle in radians, turned into gon: 0.01 at distance 10 gives about
      // 0.064.
      if (d > 0.0) return value / d * 200.0 / std::numbers::pi;
      return value == 0.0 ? 0.0 : inverseAtZeroDistance;
    default: return 0.0;
  }
}

void StdDevModel::Serialize(Archive& ar) {
  ExchangeAll(ar, kind, value, highValue, thirdValue, lowBound, highBound, slope);
}

StdDevModel FixedStdDevModel(double v) {
  StdDevModel model;
  model.SetFixed(v);
  return model;
}

}  // namespace vesk
