/*
 * Checks the spec, lets the planner for its kind build a `network_plan`, and passes that plan to
 * `write_rows`, which allocates and fills the project.
 */
#include "synthnet/generate.h"

#include <stdexcept>

#include "network_plan.h"

namespace synthnet {

network_truth generate(project& run, const network_spec& spec) {
  if (spec.kind == network_kind::close_range && spec.stations < 2) {
    throw std::invalid_argument("synthetic network: close range needs at least 2 stations");
  }
  if (spec.points < minimum_points(spec)) {
    throw std::invalid_argument("synthetic network: " + describe(spec) + " needs at least " +
                                std::to_string(minimum_points(spec)) + " points");
  }
  // One generator serves the planner first and the observation noise afterwards, so an extra draw
  // in a planner shifts everything drawn after it.
  seeded_random random(spec.seed);
  network_plan plan;
  switch (spec.kind) {
    case network_kind::close_range:
      plan = plan_close_range(spec, random);
      break;
    case network_kind::geodetic_2d:
    case network_kind::geodetic_3d:
      plan = plan_geodetic(spec, random);
      break;
    case network_kind::levelling:
      plan = plan_levelling(spec, random);
      break;
  }
  return write_rows(run, plan, spec, random);
}

}  // namespace synthnet
