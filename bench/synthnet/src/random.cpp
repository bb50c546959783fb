#include "random.h"

#include <cmath>
#include <numbers>

namespace synthnet {

double seeded_random::uniform() {
  // The top 53 bits fill a double's mantissa exactly.
  return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

int seeded_random::integer(int low, int high) {
  const auto span = static_cast<std::uint64_t>(high - low) + 1;
  return low + static_cast<int>(engine_() % span);
}

double seeded_random::bounded_normal(double bound) {
  for (;;) {
    // Box-Muller; 1 - u keeps the logarithm away from zero.
    const double radius = std::sqrt(-2.0 * std::log(1.0 - uniform()));
    const double z = radius * std::cos(2.0 * std::numbers::pi * uniform());
    if (std::fabs(z) <= bound) return z;
  }
}

}  // namespace synthnet
