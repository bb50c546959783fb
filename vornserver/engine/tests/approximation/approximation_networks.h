#pragma once

// Synthetic networks for the approximation tests: error-free observations
// computed from true positions, and the checks the tests share.

#include <vector>

#include "engine_fixture.h"
#include "project/project.h"
#include "vorn/vorn.h"

namespace engine_test {

// A point of a synthetic network: its true position and, for a station, its
// true orientation R3. `known` points are held at their input coordinates;
// the others start from (0, 0, 0).
struct site {
  const char* name;
  double x, y, z = 0.0;
  bool known = false;
  double r3 = 0.0;
};

struct sight {
  const char* from;
  const char* to;
};

// A network whose error-free observations are computed from the true
// positions: horizontal directions (with zenith angles in 3-D) for every
// sight, distances for the listed pairs (horizontal in 2-D, slope in 3-D).
struct network {
  int dim = 2;
  std::vector<site> stations, targets;
  std::vector<sight> sights, distances;
  int station_kind = 0;  // typ of every station row
  int sel_unknown = 2;   // sel of the points not known: 2 marks them for approximation

  const site& find(const char* name) const;
  // Allocates and fills the project's rows (stations levelled, known points
  // held with status 4).
  void fill(project& run) const;
  // Every station sees every target (and, with `mutual`, every other station).
  void see_all(bool mutual);
};

// Three stations that see each other and every target, two control points;
// nothing is marked, so the user is asked for new values.
network pair_network();
// Two stations that do not see each other, two control points; the other
// points are marked for approximation.
network guess_network();

class Approximation : public EngineTest {
protected:
  // Engine point of `name` after vornstart (coordinates in the engine frame).
  static const engine_point& point(const vorn& engine, const char* name);
  // Every approximate coordinate (and station orientation) at the truth.
  static void expect_truth(const vorn& engine, const network& net, int axes, double tolerance,
                           double angle_tolerance = 1e-9);
  // Every station's approximate orientation at the truth.
  static void expect_orientations(const vorn& engine, const network& net, double tolerance);
  // Held points keep their input values to the bit.
  static void expect_held_untouched(const vorn& engine, const project& run);
};

}  // namespace engine_test
