/*
 * Turns a finished plan into project rows and returns the true geometry behind them. The arrays
 * are allocated from the plan's counts first, then the point rows are filled, then the observation
 * rows. Observation values are computed from the true positions and rotations, not from the offset
 * values stored in the point rows, and get their noise last. The list of true points keeps the
 * plan's order, so the indices in a planned observation address it directly.
 */
#include <cmath>
#include <stdexcept>
#include <string>

#include "network_plan.h"
#include "project/names.h"
#include "project/rotation.h"

namespace synthnet {
namespace {

template <std::size_t N>
void put(char (&field)[N], const std::string& text, project& run) {
  if (!put_name(field, text, run.pfeedback, "synthetic network")) {
    throw std::runtime_error("synthetic network: name does not fit: " + text);
  }
}

constexpr int sel_used = 1;
constexpr int sel_to_approximate = 2;

// True only when all three axes are fixed; a levelling benchmark with fixed plan position but free
// height is not held.
bool held(const planned_point& point) {
  for (int status : point.status) {
    if (status != status_fixed) return false;
  }
  return true;
}

// The value a row starts from: the offset one, or zero when the engine is to
// compute it.
double start_value(double truth, double offset, int status, bool with_values) {
  // A fixed axis keeps its value even without approximate values, since it is not an unknown: a
  // levelling benchmark keeps X1 and X2 and only its height becomes 0.
  return with_values || status == status_fixed ? truth + offset : 0.0;
}

void fill_station(edit_sta& row, const planned_point& point, bool with_values, project& run) {
  row.typ = point.instrument;
  put(row.name, point.truth.name, run);
  row.sel = with_values ? sel_used : sel_to_approximate;
  double* x[3] = {&row.X1, &row.X2, &row.X3};
  double* rot[3] = {&row.X1rot, &row.X2rot, &row.X3rot};
  int* status[3] = {&row.d1, &row.d2, &row.d3};
  int* rot_status[3] = {&row.d1rot, &row.d2rot, &row.d3rot};
  for (int k = 0; k < 3; ++k) {
    *x[k] = start_value(point.truth.x[k], point.offset[k], point.status[k], with_values);
    *rot[k] = point.truth.rotation[k] + point.rotation_offset[k];
    *status[k] = point.status[k];
    *rot_status[k] = point.rotation_status[k];
  }
}

void fill_target(edit_tar& row, const planned_point& point, bool with_values, project& run) {
  put(row.name, point.truth.name, run);
  row.sel = with_values ? sel_used : sel_to_approximate;
  double* x[3] = {&row.X1, &row.X2, &row.X3};
  int* status[3] = {&row.d1, &row.d2, &row.d3};
  for (int k = 0; k < 3; ++k) {
    *x[k] = start_value(point.truth.x[k], point.offset[k], point.status[k], with_values);
    *status[k] = point.status[k];
  }
}

// The target as the instrument at `station` sees it: l = M^T (P - S).
std::array<double, 3> instrument_vector(const true_point& station, const true_point& target) {
  double m[3][3];
  rotation_matrix(station.rotation[0], station.rotation[1], station.rotation[2], m);
  std::array<double, 3> l{};
  for (int k = 0; k < 3; ++k) {
    // Indexing `m[j][k]` with the sum over the row index j applies the transpose, which takes the
    // difference from the project's axes into the instrument's.
    for (int j = 0; j < 3; ++j) l[k] += m[j][k] * (target.x[j] - station.x[j]);
  }
  return l;
}

// Error-free value of an observation, in the row's unit (metres or gon).
double true_value(plan_array array, const true_point& from, const true_point& to, int dim,
                  const project& run) {
  switch (array) {
    case plan_distances:
      // In a plane network only the horizontal part counts, matching the length the planner used
      // for the sigma.
      return separation(from.x, to.x, dim == 2 ? 2 : 3);
    case plan_height_differences:
      return to.x[2] - from.x[2];
    case plan_directions: {
      const auto l = instrument_vector(from, to);
      return run.htoraw(1, std::atan2(l[1], l[0]));
    }
    case plan_zeniths: {
      const auto l = instrument_vector(from, to);
      // The arcsine gives the elevation above the instrument's own horizontal plane, so a
      // tracker's tilts enter the value.
      return run.vtoraw(1, std::asin(l[2] / std::hypot(l[0], l[1], l[2])));
    }
  }
  return 0.0;
}

// Indexed by `plan_array`, so the entries must stay in that enum's order.
constexpr observation_type type_of[plan_array_count] = {
    obs_distance, obs_height_difference, obs_horizontal_direction, obs_zenith_angle};

}  // namespace

network_truth write_rows(project& run, const network_plan& plan, const network_spec& spec,
                         seeded_random& random) {
  const int stations = plan.station_count();
  const int targets = static_cast<int>(plan.points.size()) - stations;
  const auto& obs = plan.observations;
  auto count = [&](plan_array a) { return static_cast<int>(obs[a].size()); };
  const int code = run.projectalloc(stations, targets, count(plan_distances),
                                    count(plan_height_differences), count(plan_directions),
                                    count(plan_zeniths), 0, 0, 0, 0);
  if (code != 0) {
    throw std::runtime_error("synthetic network: projectalloc returned " + std::to_string(code));
  }
  run.dim = plan.dim;
  run.istat = spec.statistics ? 1 : 0;
  run.unit = 0;

  network_truth truth;
  for (int p = 0; p < static_cast<int>(plan.points.size()); ++p) {
    const planned_point& point = plan.points[p];
    // Fixed control points stay `sel_used` even when the spec asks for no approximate values, so
    // they can serve as the known points.
    const bool with_values = spec.approximate_values || held(point);
    if (p < stations) {
      fill_station(run.edit_sta[p], point, with_values, run);
    } else {
      // Relies on the plan listing all stations before the first target: with 20 stations, point
      // 20 goes to target row 0.
      fill_target(run.edit_tar[p - stations], point, with_values, run);
    }
    truth.points.push_back(point.truth);
  }

  // Same order as `plan_array` and as the counts given to `projectalloc`, so each loop stays
  // within the rows allocated for it.
  edit_mes* rows[plan_array_count] = {run.edit_dist, run.edit_difh, run.edit_dir1, run.edit_dir2};
  for (int a = 0; a < plan_array_count; ++a) {
    const auto array = static_cast<plan_array>(a);
    for (int i = 0; i < count(array); ++i) {
      const planned_observation& o = obs[a][i];
      const true_point& from = truth.points[o.from];
      const true_point& to = truth.points[o.to];
      edit_mes& row = rows[a][i];
      row.sel = type_of[a];
      put(row.source, from.name, run);
      put(row.target, to.name, run);
      row.std = o.sigma;
      row.real = true_value(array, from, to, plan.dim, run);
      // Noise is bounded in units of the row's own sigma: at 0.0003 gon it stays within 0.0012
      // gon. Error-free runs draw nothing here.
      if (spec.noise) row.real += o.sigma * random.bounded_normal(noise_bound);
      // Noise can carry a reading past either end of the circle.
      if (array == plan_directions && row.real < 0.0) row.real += 400.0;
      // Must follow the addition above: a tiny negative reading such as -1e-15 rounds to exactly
      // 400.0 there and is brought back to 0 here. A reading of 400.0004 becomes 0.0004.
      if (array == plan_directions && row.real >= 400.0) row.real -= 400.0;
    }
  }
  return truth;
}

}  // namespace synthnet
