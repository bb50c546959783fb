#pragma once

// Seeded variates that are the same on every platform: std::mt19937_64's
// sequence is fixed by the standard, while the standard distributions are not.

#include <cstdint>
#include <random>

namespace synthnet {

class seeded_random {
public:
  explicit seeded_random(std::uint64_t seed) : engine_(seed) {}

  // Uniform in [0, 1).
  double uniform();
  // Uniform in [low, high).
  double uniform(double low, double high) { return low + (high - low) * uniform(); }
  // Uniform integer in [low, high].
  int integer(int low, int high);
  // Standard normal, redrawn until it lies within +-bound.
  double bounded_normal(double bound);

private:
  std::mt19937_64 engine_;
};

}  // namespace synthnet
