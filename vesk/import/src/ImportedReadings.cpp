/*
 * Applies imported readings to measurements and averages a pass's standard deviations into a
 * document's default models.
 */
#include "ImportedReadings.h"

#include <memory>

#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/items/Measurement.h"

namespace vesk {

void SetImportedReading(Measurement& component, double value, double stdDev) {
  component.SetValue(value);
  component.SetImportModel(std::make_unique<StdDevModel>(FixedStdDevModel(stdDev)), false);
  component.RestoreImportModel();
}

void StdDevAverages::Add(int kind, double stdDev) {
  if (kind >= Measurement::kindDistance && kind <= Measurement::kindHeightDifference)
    byKind_[kind - 1].Add(stdDev);
}

void StdDevAverages::ApplyTo(ParameterBlock& block) const {
  // In the order of the kinds: entry 0 takes the mean of byKind_[0], which holds kind 1.
  // Reordering it would give a kind the mean of another.
  StdDevModel* const models[] = {&block.stdDevDistance, &block.stdDevHorzAngle,
                                 &block.stdDevVertAngle, &block.stdDevHeightDiff};
  for (std::size_t kind = 0; kind < byKind_.size(); ++kind)
    if (byKind_[kind].Count() > 0) models[kind]->SetFixed(byKind_[kind].Mean());
}

}  // namespace vesk
