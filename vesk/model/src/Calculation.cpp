/*
 * Keeps the process-wide factory for calculations behind a lock; MakeCalculation gives null while
 * none is set.
 */
#include "vesk/model/Calculation.h"

#include <mutex>

namespace vesk {
namespace {

std::mutex factoryMutex;
CalculationFactory& Factory() {
  static CalculationFactory factory;
  return factory;
}

}  // namespace

void SetCalculationFactory(CalculationFactory factory) {
  const std::lock_guard lock(factoryMutex);
  Factory() = std::move(factory);
}

std::unique_ptr<Calculation> MakeCalculation() {
  CalculationFactory factory;
  {
    const std::lock_guard lock(factoryMutex);
    // Copied so that the factory runs without the lock held.
    factory = Factory();
  }
  return factory ? factory() : nullptr;
}

}  // namespace vesk
