#pragma once

// Helpers for the solver tests: error-free observations and probes that drive
// a concrete solver through its operations one by one.

#include <vector>

#include "solution_support.h"

namespace engine_test {

// Gives every observation of `setup` the value the observation equations
// compute at the current coordinates, so that the truth closes exactly.
void close_observations(const solution_setup& setup);

// The normal equations N x = t formed independently of any solver from the
// rows of one pass (distances, height differences, directions).
struct dense_system {
  int n = 0;
  std::vector<double> N;  // row-major
  std::vector<double> t;
  double at(int i, int j) const { return N[static_cast<std::size_t>(i) * n + j]; }
};
dense_system normal_equations(const solution_setup& setup);

// Test networks with error-free observations (values set by
// close_observations on the returned setup) and approximate coordinates that
// `displace` moves off the truth. `free` leaves every point free and sets the
// datum conditions the network needs; otherwise some points are fixed.
//   levelling: five heights, nine height differences (1-D; free: 1 condition);
//   plane: two stations with unknown orientations, three targets, distances and
//          directions (2-D; free: 3 conditions);
//   space: two levelled stations with unknown orientations, four targets,
//          distances, directions and vertical angles (3-D; free: 4 conditions).
enum class test_shape { levelling, plane, space };
solution_setup build_network(test_network& net, project& run, test_shape shape, bool free);
// Moves every coordinate unknown off the truth by up to 0.2 m.
void displace(test_network& net, int npoints);

// The geodetic rows of one pass, in the order of the observation loop.
template <class Solver>
void form_geodetic_rows(Solver& solver, const solution_setup& setup) {
  if (setup.ndist > 0) solver.norm_dist();
  if (setup.ndifh > 0) solver.norm_difh();
  if (setup.ndir1 > 0) solver.norm_dir1();
  if (setup.ndir2 > 0) solver.norm_dir2();
}

}  // namespace engine_test
