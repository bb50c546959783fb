#pragma once

// Deterministic synthetic survey networks written straight into `project` rows.
//
// The same `network_spec` (seed included) always gives the same rows, bit for bit, on any
// platform: the generator draws from std::mt19937_64, whose sequence the C++
// standard fixes, and makes its own uniform and normal variates from it.
//
// What a generated project holds:
// - every point used (`sel` 1) with approximate coordinates offset from the
//   truth (fixed control values excepted, they are exact), lengths in metres
//   (`unit` 0), no earth model, no reduction, `istat` 1 (full statistics) or 0
//   (adjustment only) as its `network_spec` asks; when it asks for no
//   approximate values, the points not fully held are `sel` 2 (to be
//   approximated) with zero coordinates; stations keep their offset
//   orientations, which the engine's approximation takes as known;
// - observations of realistic precision whose values are the true ones plus
//   normal noise of the row's `std`, cut off at `noise_bound` standard deviations
//   (none when its `network_spec` asks for error-free observations);
// - stations are not flagged levelled and carry no instrument or target heights,
//   so the engine applies no reduction; levelled instruments instead hold their
//   tilts (`X1rot`, `X2rot`) fixed at 0.

#include <array>
#include <string>
#include <vector>

#include "project/project.h"
#include "synthnet/network_spec.h"

namespace synthnet {

// Largest noise on an observation, in its own standard deviations.
constexpr double noise_bound = 4.0;

// The true position and orientation of one point, metres and radians.
struct true_point {
  std::string name;
  bool station = false;
  std::array<double, 3> x{};
  std::array<double, 3> rotation{};  // stations: X1rot..X3rot of the instrument
};

// Stations in station-row order, then targets in target-row order.
struct network_truth {
  std::vector<true_point> points;
};

// Sizes `run` with `projectalloc` (so `run` must be freshly constructed with its
// run name), sets `dim`, `istat`, `unit` and fills every row. Throws
// std::invalid_argument for a spec the kind cannot form (see minimum_points)
// and std::runtime_error when `projectalloc` or a row name fails; the project
// then holds whatever was allocated and is safe to destroy.
network_truth generate(project& run, const network_spec& spec);

}  // namespace synthnet
