#pragma once

#include <string>

namespace vesk {

class Observation;

// How the a-priori standard deviation of one observation component depends on
// the distance d between the observation's end items. Lengths are in the
// block's unit, angles in gon.
class StdDevModel {
 public:
  static constexpr int kindFixed = 0;
  static constexpr int kindRamp = 1;
  static constexpr int kindLinear = 2;   // value + d x slope
  static constexpr int kindInverse = 3;  // value / d as an angle in gon

  virtual ~StdDevModel() = default;

  // Kind fixed, `value` and `highValue` v.
  void SetFixed(double v);
  void SetBounds(double low, double high);
  bool IsFixed() const { return kind == kindFixed; }
  // "fixed", "ramp", "func."; empty for other kinds.
  std::string KindName() const;
  // Whether kind, value, highValue, the bounds or slope differ.
  bool Differs(const StdDevModel& other) const;
  // The standard deviation for `observation` (d = 0 without one). The inverse
  // kind at d = 0 gives 0 rather than dividing by zero.
  double Evaluate(const Observation* observation) const;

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
