/*
 * Builds error-free test networks and checks what the engine makes of them. A network lists true
 * sites and the sights between them; fill writes them into a project, computing the observations
 * from the true coordinates while the unknown points start at 0. After a run, the Approximation
 * checks look up the engine's points by name and compare them with the same sites.
 */
#include "approximation_networks.h"

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "network_rows.h"

namespace engine_test {

namespace {
constexpr double pi = std::numbers::pi;
}  // namespace

const site& network::find(const char* name) const {
  for (const auto* list : {&stations, &targets})
    for (const site& s : *list)
      if (std::string(s.name) == name) return s;
  throw std::runtime_error(name);
}

// Row counts follow from the lists, so sights and distances must be complete before the call. A
// failed allocation ends fill at once, before a row is written.
void network::fill(project& run) const {
  const int n = static_cast<int>(sights.size());
  ASSERT_EQ(
      0, run.projectalloc(static_cast<int>(stations.size()), static_cast<int>(targets.size()),
                          static_cast<int>(distances.size()), 0, n, dim == 3 ? n : 0, 0, 0, 0, 0));
  run.dim = dim;
  // Known points are held at their true coordinates; the others start at 0.
  auto hold_or_mark = [&](auto& row, const site& p) {
    // Unknown points leave with `sel` set and no coordinates; known ones get 4 in d1 to d3, a mark
    // that expect_held_untouched looks for.
    if (!p.known) {
      row.sel = sel_unknown;
      return;
    }
    row.X1 = p.x;
    row.X2 = p.y;
    row.X3 = p.z;
    row.d1 = row.d2 = row.d3 = 4;
  };
  for (std::size_t i = 0; i < stations.size(); ++i) {
    station(run, static_cast<int>(i), stations[i].name, 0.0, 0.0, 0.0);
    struct edit_sta& row = run.edit_sta[i];
    row.typ = station_kind;
    row.d1rot = row.d2rot = 4;  // levelled
    hold_or_mark(row, stations[i]);
  }
  for (std::size_t i = 0; i < targets.size(); ++i) {
    target(run, static_cast<int>(i), targets[i].name, 0.0, 0.0, 0.0);
    hold_or_mark(run.edit_tar[i], targets[i]);
  }
  for (int k = 0; k < n; ++k) {
    const site& a = find(sights[k].from);
    const site& b = find(sights[k].to);
    // From S2 to C1 of pair_network, atan2(40, -90) = 2.72 plus r3 = 2.0 is 4.72, which the
    // remainder brings back to -1.56.
    const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    // The instrument's circle turns with its rotation R3.
    const double r = std::remainder(std::atan2(dy, dx) + a.r3, 2.0 * pi);
    observation(run.edit_dir1[k], obs_horizontal_direction, a.name, b.name, run.htoraw(1, r));
    if (dim == 3)
      observation(run.edit_dir2[k], obs_zenith_angle, a.name, b.name,
                  run.vtoraw(1, std::atan2(dz, std::hypot(dx, dy))));
  }
  for (std::size_t k = 0; k < distances.size(); ++k) {
    const site& a = find(distances[k].from);
    const site& b = find(distances[k].to);
    // In a plane network the distance is the horizontal one, so the heights of its sites have no
    // effect.
    const double dz = dim == 3 ? b.z - a.z : 0.0;
    const double length =
        std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + dz * dz);
    observation(run.edit_dist[k], obs_distance, a.name, b.name, length);
  }
}

// Mutual sights go both ways: three stations and six targets give 3 * (2 + 6) = 24 sights in
// pair_network.
void network::see_all(bool mutual) {
  for (const site& s : stations) {
    if (mutual)
      for (const site& o : stations)
        if (&o != &s) sights.push_back({s.name, o.name});
    for (const site& t : targets) sights.push_back({s.name, t.name});
  }
}

network pair_network() {
  network net;
  net.dim = 3;
  net.sel_unknown = 1;
  net.stations = {{"S1", 0.0, 0.0, 100.0, false, 0.4},
                  {"S2", 120.0, 10.0, 102.0, false, 2.0},
                  {"S3", 60.0, 110.0, 98.0, false, -2.5}};
  net.targets = {{"C1", 30.0, 50.0, 101.0, true}, {"C2", 90.0, 70.0, 99.5, true},
                 {"P1", 20.0, 140.0, 103.0},      {"P2", 130.0, 90.0, 97.0},
                 {"P3", -20.0, 60.0, 100.5},      {"P4", 70.0, -30.0, 99.0}};
  net.see_all(true);
  return net;
}

network guess_network() {
  network net;
  net.dim = 3;
  net.stations = {{"S1", 0.0, 0.0, 100.0, false, 0.4}, {"S2", 100.0, 0.0, 101.0, false, -2.2}};
  net.targets = {{"C1", 20.0, 70.0, 103.0, true}, {"C2", 90.0, 60.0, 98.0, true},
                 {"P1", 50.0, 40.0, 95.0},        {"P2", 40.0, -50.0, 104.0},
                 {"P3", 70.0, -35.0, 99.0},       {"P4", 55.0, 90.0, 102.0}};
  net.see_all(false);
  return net;
}

const engine_point& Approximation::point(const vorn& engine, const char* name) {
  // A missing name fails the test but does not stop it; index 0 then stands in for the negative
  // one.
  const int i = engine.vornsearch(name);
  EXPECT_GE(i, 0) << name;
  return engine.points[i < 0 ? 0 : i];
}

// Looks at x0, while expect_held_untouched reads xpt; with `axes` 2 the heights stay unchecked.
void Approximation::expect_truth(const vorn& engine, const network& net, int axes, double tolerance,
                                 double angle_tolerance) {
  for (const auto* list : {&net.stations, &net.targets})
    for (const site& s : *list) {
      const engine_point& p = point(engine, s.name);
      const double truth[3] = {s.x, s.y, s.z};
      for (int k = 0; k < axes; ++k) EXPECT_NEAR(truth[k], p.x0[k], tolerance) << s.name << k;
    }
  expect_orientations(engine, net, angle_tolerance);
}

void Approximation::expect_orientations(const vorn& engine, const network& net, double tolerance) {
  // Angles are compared modulo a full turn: 3.78 against -2.5 differs by 6.28, which the remainder
  // makes about -0.003.
  for (const site& s : net.stations)
    EXPECT_NEAR(0.0, std::remainder(point(engine, s.name).e0[2] - s.r3, 2.0 * pi), tolerance)
        << s.name;
}

// Equality is exact here: held coordinates must come through unchanged to the last digit, and n0
// must be -1 on the first two axes.
void Approximation::expect_held_untouched(const vorn& engine, const project& run) {
  for (int i = 0; i < run.n_tar; ++i) {
    const struct edit_tar& row = run.edit_tar[i];
    if (row.d1 != -4 && row.d1 != 4) continue;
    const engine_point& p = point(engine, row.name);
    EXPECT_EQ(row.X1, p.xpt[0]) << row.name;
    EXPECT_EQ(row.X2, p.xpt[1]) << row.name;
    EXPECT_EQ(-1, p.n0[0]) << row.name;
    EXPECT_EQ(-1, p.n0[1]) << row.name;
  }
}

}  // namespace engine_test
