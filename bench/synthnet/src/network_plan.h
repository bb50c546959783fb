#pragma once

// A network before it becomes project rows: the true geometry, the approximate
// offsets and codes of each point, and which observation is made between which
// points with what precision. Each kind's planner fills one; `write_rows`
// turns it into rows, adding the observation noise.

#include <array>
#include <string>
#include <vector>

#include "project/project.h"
#include "random.h"
#include "synthnet/generate.h"

namespace synthnet {

constexpr int status_free = 1;
constexpr int status_fixed = 4;

struct planned_point {
  true_point truth;
  int instrument = 0;                   // station `typ`: 0 theodolite, 1 measures distances
  std::array<double, 3> offset{};       // approximate minus true coordinates
  std::array<double, 3> rotation_offset{};
  std::array<int, 3> status{status_free, status_free, status_free};
  std::array<int, 3> rotation_status{status_fixed, status_fixed, status_fixed};
};

// One observation between two points of the plan; `sigma` in the row's unit
// (metres for lengths, gon for angles).
struct planned_observation {
  int from = 0;
  int to = 0;
  double sigma = 0.0;
};

// Observation arrays in the project's order.
enum plan_array { plan_distances, plan_height_differences, plan_directions, plan_zeniths };
constexpr int plan_array_count = 4;

struct network_plan {
  int dim = 3;
  // Stations first, then targets.
  std::vector<planned_point> points;
  std::array<std::vector<planned_observation>, plan_array_count> observations;

  int station_count() const;
};

// A point at its true position `x` whose approximate coordinates are offset by
// up to `approx`[k] metres along axis k (uniformly, either sign).
planned_point make_point(std::string name, bool station, std::array<double, 3> x,
                         std::array<double, 3> approx, seeded_random& random);

// Distance between two positions over their first `axes` axes (2: horizontal).
double separation(const std::array<double, 3>& a, const std::array<double, 3>& b,
                  int axes = 3);

// "T00042": a prefix letter and a zero-padded number, within the name field.
std::string numbered_name(char prefix, int number, int width);

// Holds a point at its true coordinates: every axis fixed, no offset.
void fix_point(planned_point& point);

network_plan plan_close_range(const network_spec& spec, seeded_random& random);
network_plan plan_geodetic(const network_spec& spec, seeded_random& random);
network_plan plan_levelling(const network_spec& spec, seeded_random& random);

// Sizes and fills `run` from the plan, in the run mode its `network_spec` asks for;
// noise comes from `random` unless it asks for error-free observations.
network_truth write_rows(project& run, const network_plan& plan, const network_spec& spec,
                         seeded_random& random);

}  // namespace synthnet
