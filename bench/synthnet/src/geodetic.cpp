// Geodetic network: points on an irregular (jittered) grid, every point a
// total-station set-up that observes its 6 to 8 nearest neighbours with
// horizontal directions and distances, and zenith angles in 3-D over a smooth
// terrain. Instruments are levelled: tilts held at 0, orientation free.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "network_plan.h"

namespace synthnet {
namespace {

constexpr double spacing = 250.0;  // metres between grid cells
constexpr double jitter = 0.35;    // of the spacing, either way
constexpr int search_cells = 2;    // neighbours are looked for this many cells away
constexpr int least_neighbours = 6;
constexpr int most_neighbours = 8;

constexpr double geodetic_approx_offset = 0.1;       // metres, per axis
constexpr double orientation_offset = 0.002;  // radians
constexpr double direction_sigma = 0.0003;  // gon
constexpr double zenith_sigma = 0.0005;     // gon
constexpr double distance_sigma = 0.002;    // metres, plus ...
constexpr double distance_ppm = 2e-6;       // ... this part per metre

double geodetic_terrain(double x, double y) {
  return 200.0 + 40.0 * std::sin(x / 1500.0) * std::cos(y / 2300.0);
}

// The k nearest points of `p` (k drawn from 6..8), nearest first; equal
// distances keep index order.
std::vector<int> nearest(const network_plan& plan, int p, int side, int axes,
                         seeded_random& random) {
  const int count = static_cast<int>(plan.points.size());
  const int column = p % side, row = p / side;
  std::vector<std::pair<double, int>> candidates;
  for (int dr = -search_cells; dr <= search_cells; ++dr) {
    for (int dc = -search_cells; dc <= search_cells; ++dc) {
      const int c = column + dc, r = row + dr, q = r * side + c;
      if ((dr == 0 && dc == 0) || c < 0 || c >= side || r < 0 || q >= count) continue;
      candidates.emplace_back(separation(plan.points[p].truth.x, plan.points[q].truth.x, axes), q);
    }
  }
  std::sort(candidates.begin(), candidates.end());
  const int k = std::min(random.integer(least_neighbours, most_neighbours),
                         static_cast<int>(candidates.size()));
  std::vector<int> chosen;
  for (int i = 0; i < k; ++i) chosen.push_back(candidates[i].second);
  return chosen;
}

}  // namespace

network_plan plan_geodetic(const network_spec& spec, seeded_random& random) {
  network_plan plan;
  plan.dim = spec.kind == network_kind::geodetic_3d ? 3 : 2;
  const bool space = plan.dim == 3;
  const int count = spec.points;
  const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));

  for (int p = 0; p < count; ++p) {
    const double x = (p % side + random.uniform(-jitter, jitter)) * spacing;
    const double y = (p / side + random.uniform(-jitter, jitter)) * spacing;
    const double z = space ? geodetic_terrain(x, y) + random.uniform(-5.0, 5.0) : 0.0;
    const double z_offset = space ? geodetic_approx_offset : 0.0;
    planned_point point =
        make_point(numbered_name('P', p + 1, 5), true, {x, y, z},
                   {geodetic_approx_offset, geodetic_approx_offset, z_offset}, random);
    point.instrument = 1;
    point.truth.rotation[2] = random.uniform(-std::numbers::pi, std::numbers::pi);
    point.rotation_status[2] = status_free;
    point.rotation_offset[2] = random.uniform(-orientation_offset, orientation_offset);
    if (!space) point.status[2] = status_fixed;
    plan.points.push_back(point);
  }

  if (spec.datum == datum_kind::fixed) {
    // Control points at the corners of the grid.
    const int rows = (count + side - 1) / side;
    for (int p : std::set<int>{0, side - 1, (rows - 1) * side, count - 1}) {
      fix_point(plan.points[p]);
    }
  }

  const int axes = plan.dim;
  for (int p = 0; p < count; ++p) {
    for (int q : nearest(plan, p, side, 2, random)) {
      plan.observations[plan_directions].push_back({p, q, direction_sigma});
      const double length = separation(plan.points[p].truth.x, plan.points[q].truth.x, axes);
      plan.observations[plan_distances].push_back({p, q, distance_sigma + distance_ppm * length});
      if (space) plan.observations[plan_zeniths].push_back({p, q, zenith_sigma});
    }
  }
  return plan;
}

}  // namespace synthnet
