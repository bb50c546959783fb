#pragma once

#include <cstddef>
#include <string>

namespace vesk {

class Archive;
class Observation;

// How the a-priori standard deviation of one observation component depends on
// the distance d between the observation's end items. Lengths are in the
// block's unit, angles in gon.
class StdDevModel {
 public:
  static constexpr int kindWeights = -1;  // the item page's weights record
  static constexpr int kindFixed = 0;
  static constexpr int kindRamp = 1;
  static constexpr int kindLinear = 2;   // value + d x slope
  static constexpr int kindInverse = 3;  // value / d as an angle in gon

  // What the inverse kind gives when d is 0 (coincident ends or no
  // observation): half the circle, an uncertainty that says nothing.
  static constexpr double inverseAtZeroDistance = 200.0;

  virtual ~StdDevModel() = default;

  // A measurement's own models come from the model's object pool, as the
  // measurement does: one each of hundreds of thousands read with a network.
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size);

  // Kind fixed, `value` and `highValue` v.
  void SetFixed(double v);
  void SetBounds(double low, double high);
  bool IsFixed() const { return kind == kindFixed; }
  // "fixed", "ramp", "func."; empty for other kinds.
  std::string KindName() const;
  // Whether kind, value, highValue, the bounds or slope differ.
  bool Differs(const StdDevModel& other) const;
  // From the current document's length unit to `newUnit`.
  void ScaleUnits(int newUnit);
  // Multiplies the lengths (value, highValue and the bounds) by `factor`.
  void ScaleLengths(double factor);
  // The standard deviation for `observation` (d = 0 without one). The inverse
  // kind at d = 0 gives inverseAtZeroDistance, or 0 for a value of 0.
  double Evaluate(const Observation* observation) const;
  // Int kind, then the six doubles (52 bytes).
  virtual void Serialize(Archive& ar);

  bool operator==(const StdDevModel&) const = default;

  int kind = kindFixed;
  double value = 0.0;
  double highValue = 0.0;
  double thirdValue = 0.0;
  double lowBound = 0.0;
  double highBound = 0.0;
  double slope = 0.0;
};

// A fixed model of standard deviation v.
StdDevModel FixedStdDevModel(double v);

}  // namespace vesk
