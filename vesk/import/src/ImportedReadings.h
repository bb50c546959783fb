#pragma once

#include <array>

#include "vesk/model/network/RunningStats.h"

namespace vesk {

class Measurement;
class ParameterBlock;

// Gives the component the value and, as its import model in force, a fixed
// model of the standard deviation.
void SetImportedReading(Measurement& component, double value, double stdDev);

// The standard deviations a pass read, by component kind, whose means become
// the document's default models.
class StdDevAverages {
public:
  // Kinds 1 distance to 4 height difference; others are not kept.
  void Add(int kind, double stdDev);
  // The default model of each kind that a value was added for becomes a
  // fixed model of their mean; the others stay as they are.
  void ApplyTo(ParameterBlock& block) const;

private:
  std::array<RunningStats, 4> byKind_;
};

}  // namespace vesk
