// Close-range network: targets on the surface of a cylindrical object (a tank,
// a fuselage section), stations on a ring around it. Every second station is a
// tracker (directions, zenith angles, distances; free in all three rotations),
// the others levelled theodolites (angles only; tilts held at 0).

#include <algorithm>
#include <cmath>
#include <numbers>

#include "network_plan.h"

namespace synthnet {
namespace {

constexpr double object_radius = 2.0;   // metres
constexpr double object_height = 3.0;
constexpr double ring_radius = 6.0;
// A target faces a station when the angle between its surface normal and the
// line of sight is below about 78 degrees.
constexpr double least_incidence_cosine = 0.2;
constexpr int least_sightings = 2;

constexpr double close_range_approx_offset = 0.01;  // metres, per axis
constexpr std::array<double, 3> close_range_approx_offsets{
    close_range_approx_offset, close_range_approx_offset, close_range_approx_offset};
constexpr double rotation_offset = 0.005;  // radians, free rotations
constexpr double tracker_tilt = 0.02;      // radians, true tilts of a tracker
constexpr double tracker_angle_sigma = 0.0005;     // gon
constexpr double theodolite_angle_sigma = 0.00015;  // gon
constexpr double tracker_distance_sigma = 15e-6;   // metres, plus ...
constexpr double tracker_distance_ppm = 5e-6;      // ... this part per metre

double angle_in_turn(seeded_random& random) {
  return random.uniform(-std::numbers::pi, std::numbers::pi);
}

planned_point make_station(int i, int count, seeded_random& random) {
  const double step = 2.0 * std::numbers::pi / count;
  const double azimuth = i * step + random.uniform(-0.3, 0.3) * step;
  const std::array<double, 3> x{ring_radius * std::cos(azimuth),
                                ring_radius * std::sin(azimuth),
                                object_height / 2.0 + random.uniform(-1.0, 1.0)};
  planned_point station =
      make_point(numbered_name('S', i + 1, 2), true, x, close_range_approx_offsets, random);
  const bool tracker = i % 2 == 0;
  station.instrument = tracker ? 1 : 0;
  station.truth.rotation = {tracker ? random.uniform(-tracker_tilt, tracker_tilt) : 0.0,
                            tracker ? random.uniform(-tracker_tilt, tracker_tilt) : 0.0,
                            angle_in_turn(random)};
  station.rotation_status = {tracker ? status_free : status_fixed,
                             tracker ? status_free : status_fixed, status_free};
  for (int k = 0; k < 3; ++k) {
    if (station.rotation_status[k] == status_free) {
      station.rotation_offset[k] = random.uniform(-rotation_offset, rotation_offset);
    }
  }
  return station;
}

// Outward surface normal of a target on the cylinder's mantle.
std::array<double, 3> normal_at(const std::array<double, 3>& x) {
  const double r = std::hypot(x[0], x[1]);
  return {x[0] / r, x[1] / r, 0.0};
}

double incidence_cosine(const planned_point& target, const planned_point& station) {
  const auto n = normal_at(target.truth.x);
  double dot = 0.0;
  for (int k = 0; k < 3; ++k) dot += n[k] * (station.truth.x[k] - target.truth.x[k]);
  return dot / separation(target.truth.x, station.truth.x);
}

}  // namespace

network_plan plan_close_range(const network_spec& spec, seeded_random& random) {
  network_plan plan;
  plan.dim = 3;
  const int stations = spec.stations;
  const int targets = spec.points - stations;
  for (int i = 0; i < stations; ++i) plan.points.push_back(make_station(i, stations, random));

  for (int j = 0; j < targets; ++j) {
    // The first three targets lie a third of a turn apart, so that a fixed
    // datum rests on a well-spread triangle.
    const double azimuth = j < 3 ? j * 2.0 * std::numbers::pi / 3.0 : angle_in_turn(random);
    const double z = j < 3 ? object_height * (0.3 + 0.2 * j)
                           : random.uniform(0.1, 0.9) * object_height;
    plan.points.push_back(make_point(
        numbered_name('T', j + 1, 5), false,
        {object_radius * std::cos(azimuth), object_radius * std::sin(azimuth), z},
        close_range_approx_offsets, random));
    if (spec.datum == datum_kind::fixed && j < 3) fix_point(plan.points.back());
  }

  // Which stations see which target; a target that faces too few stations is
  // also sighted from those it faces best, so that every target is determined.
  std::vector<std::vector<int>> sighted_by(stations);
  std::vector<std::pair<double, int>> facing(stations);
  for (int j = 0; j < targets; ++j) {
    const planned_point& target = plan.points[stations + j];
    for (int i = 0; i < stations; ++i) facing[i] = {incidence_cosine(target, plan.points[i]), i};
    std::sort(facing.begin(), facing.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    for (int rank = 0; rank < stations; ++rank) {
      if (rank >= least_sightings && facing[rank].first < least_incidence_cosine) break;
      sighted_by[facing[rank].second].push_back(stations + j);
    }
  }

  // Rows grouped by station, in target order, as an instrument records them.
  for (int i = 0; i < stations; ++i) {
    const planned_point& station = plan.points[i];
    const bool tracker = station.instrument > 0;
    const double angle_sigma = tracker ? tracker_angle_sigma : theodolite_angle_sigma;
    for (int t : sighted_by[i]) {
      plan.observations[plan_directions].push_back({i, t, angle_sigma});
      plan.observations[plan_zeniths].push_back({i, t, angle_sigma});
      if (tracker) {
        const double length = separation(station.truth.x, plan.points[t].truth.x);
        plan.observations[plan_distances].push_back(
            {i, t, tracker_distance_sigma + tracker_distance_ppm * length});
      }
    }
  }
  return plan;
}

}  // namespace synthnet
