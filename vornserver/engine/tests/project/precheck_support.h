#pragma once

// Exact sightings of known points, written as the rows an instrument delivers:
// raw direction and zenith readings in gon, slope distances.

#include <array>
#include <string>

#include "project/project.h"

namespace engine_test {

struct pose {
  std::string name;
  std::array<double, 3> x;
  std::array<double, 3> angles{};  // X1rot..X3rot, radians
};

// What a station at `from` sees of a point at `to`: instrument-frame
// direction, elevation and slope distance.
struct exact_view {
  double hz, v, d;
};
exact_view look(const pose& from, const std::array<double, 3>& to);

// Writes the next free observation rows of a project allocated with room for them.
class sight_writer {
public:
  explicit sight_writer(project& run) : run_(run) {}
  // A direction, and a zenith angle and a distance when asked, from `from` to `to`.
  void sight(const pose& from, const pose& to, bool vertical = true, bool distance = true);
  // The raw rows written last, for a test to spoil.
  edit_mes& last_direction() { return run_.edit_dir1[directions - 1]; }
  edit_mes& last_vertical() { return run_.edit_dir2[verticals - 1]; }

  int directions = 0, verticals = 0, distances = 0;

private:
  project& run_;
};

// A station row (typ, sel, position and angles of `p`) and a target row.
void put_station(project& run, int i, const pose& p, int typ, int sel = 1);
void put_target(project& run, int i, const pose& p, int sel = 1);

}  // namespace engine_test

#include <functional>
#include <vector>

#include "feedback/ScriptedFeedback.h"
#include "synthetic_network.h"

namespace engine_test {

// Four targets spread around the origin, within some 25 m.
extern const std::vector<pose> spread_targets;

// A space network of three trackers (S1 and S2 fixed) and five targets, seen
// by every kind of sighting, filled into `run` with the free coordinates 5 cm
// off the truth and S3 to be computed (sel 2, all values 0, tilts free).
synthetic_network network_with_unknown_station(project& run);

// vornstart (approximation declined) and vornL2 take every point of `net`
// to the truth within 1e-9 m.
void expect_adjusts_to_truth(project& run, const synthetic_network& net,
                             feedback::ScriptedFeedback& feedback);

// Standard deviations of the unknowns of a weighted least-squares fit of
// `model` (observations from unknowns) at `at`, whose observations carry
// `sigmas`, with partials by central differences: an independent check of
// the partials a solver uses.
std::vector<double> sigmas_by_differences(
    const std::function<std::vector<double>(const std::vector<double>&)>& model,
    const std::vector<double>& at, const std::vector<double>& sigmas);

// The numbers after the first `marker` on its line (`line` 0), or on the
// `line`-th line after it.
std::vector<double> numbers_after(const std::string& text, const std::string& marker, int line);

}  // namespace engine_test
