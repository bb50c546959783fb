// Levelling network: junction benchmarks on a square grid, joined along every
// grid edge by a levelling line through intermediate benchmarks, so that each
// grid cell closes a loop. Each section between neighbouring benchmarks is one
// height difference with the usual 1 mm per square root of kilometre.

#include <algorithm>
#include <cmath>

#include "network_plan.h"

namespace synthnet {
namespace {

constexpr double junction_spacing = 1000.0;  // metres
constexpr double levelling_approx_offset = 0.05;       // metres, heights only
constexpr double sigma_per_root_km = 0.001;  // metres

double levelling_terrain(double x, double y) {
  return 300.0 + 25.0 * std::sin(x / 1700.0) + 15.0 * std::cos(y / 1100.0);
}

}  // namespace

network_plan plan_levelling(const network_spec& spec, seeded_random& random) {
  network_plan plan;
  plan.dim = 1;
  // About eight intermediate benchmarks per junction keep the lines realistic.
  const int grid = std::max(2, static_cast<int>(std::sqrt(spec.points / 9.0)));
  const int junctions = grid * grid;
  const int lines = 2 * grid * (grid - 1);
  const int intermediate = spec.points - junctions;

  auto add_benchmark = [&](double x, double y) {
    const double z = levelling_terrain(x, y) + random.uniform(-2.0, 2.0);
    const std::string name = numbered_name('B', static_cast<int>(plan.points.size()) + 1, 5);
    plan.points.push_back(
        make_point(name, false, {x, y, z}, {0.0, 0.0, levelling_approx_offset}, random));
    planned_point& point = plan.points.back();
    point.status[0] = point.status[1] = status_fixed;
    return static_cast<int>(plan.points.size()) - 1;
  };
  for (int j = 0; j < junctions; ++j) {
    add_benchmark((j % grid) * junction_spacing, (j / grid) * junction_spacing);
  }
  if (spec.datum == datum_kind::fixed) {
    fix_point(plan.points.front());
    fix_point(plan.points.back());
  }

  auto level = [&](int from, int to) {
    const double km = separation(plan.points[from].truth.x, plan.points[to].truth.x, 2) / 1000.0;
    plan.observations[plan_height_differences].push_back(
        {from, to, sigma_per_root_km * std::sqrt(km)});
  };
  // Lines along rows first, then along columns; the intermediate benchmarks
  // are shared out as evenly as the count allows.
  for (int line = 0; line < lines; ++line) {
    const bool along_row = line < grid * (grid - 1);
    const int index = along_row ? line : line - grid * (grid - 1);
    const int start = along_row ? (index / (grid - 1)) * grid + index % (grid - 1)
                                : index;
    const int end = along_row ? start + 1 : start + grid;
    const int inner = intermediate / lines + (line < intermediate % lines ? 1 : 0);
    const auto a = plan.points[start].truth.x;  // copies: adding benchmarks moves the points
    const auto b = plan.points[end].truth.x;
    int previous = start;
    for (int m = 1; m <= inner; ++m) {
      const double f = static_cast<double>(m) / (inner + 1);
      // Lines follow roads, not straight edges: a little sideways wander.
      const double wander = random.uniform(-40.0, 40.0);
      const double x = a[0] + f * (b[0] - a[0]) + (along_row ? 0.0 : wander);
      const double y = a[1] + f * (b[1] - a[1]) + (along_row ? wander : 0.0);
      const int current = add_benchmark(x, y);
      level(previous, current);
      previous = current;
    }
    level(previous, end);
  }
  return plan;
}

}  // namespace synthnet
