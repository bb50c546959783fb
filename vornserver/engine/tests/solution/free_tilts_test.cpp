// A free network whose stations' tilts are free as well: two stations sight
// three points by direction, vertical angle and distance, nothing fixed. The
// datum conditions hold the coordinates alone, the defect reaches the
// rotations too; with every object at one height no coordinate but the
// heights carries the two tilt conditions. Both solvers' precision is checked
// against the bordered normal matrix formed here from the rotation convention
// and the datum conditions as stated, and inverted, in long double.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "dense_inverse.h"
#include "engine_fixture.h"
#include "synthetic_network.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

using real = long double;
using vector3 = std::array<real, 3>;

constexpr int observation_types[] = {obs_horizontal_direction, obs_zenith_angle, obs_distance};
constexpr real distance_sigma = 0.001L;                                     // m
constexpr real angle_sigma = 0.0003L * 3.14159265358979323846264338L / 200;  // 0.3 mgon

// Stations first, then points, as the engine numbers them.
synthetic_network drawn_network(const double heights[5]) {
  synthetic_network net;
  const double plan[5][2] = {{100, 100}, {400, 100}, {150, 400}, {350, 400}, {250, 250}};
  const char* names[5] = {"Station1", "Station2", "Point1", "Point2", "Point3"};
  for (int p = 0; p < 5; ++p) net.add(names[p], plan[p][0], plan[p][1], heights[p], p < 2);
  for (int s : {0, 1})
    for (int p : {2, 3, 4})
      for (int type : observation_types) net.observe(type, s, p);
  return net;
}

// M of the rotation convention: Rx(a1) Ry(a2) Rz(a3), turning instrument
// vectors into project vectors.
std::array<vector3, 3> rotation(const double angles[3]) {
  const real c1 = std::cos(static_cast<real>(angles[0])), s1 = std::sin(static_cast<real>(angles[0]));
  const real c2 = std::cos(static_cast<real>(angles[1])), s2 = std::sin(static_cast<real>(angles[1]));
  const real c3 = std::cos(static_cast<real>(angles[2])), s3 = std::sin(static_cast<real>(angles[2]));
  return {{{c2 * c3, c2 * s3, -s2},
           {s1 * s2 * c3 - c1 * s3, c1 * c3 + s1 * s2 * s3, s1 * c2},
           {s1 * s3 + c1 * s2 * c3, c1 * s2 * s3 - s1 * c3, c1 * c2}}};
}

struct reference_precision {
  std::vector<std::array<real, 3>> sd;     // per point
  std::vector<std::array<real, 2>> plane;  // major and minor semi-axis in plane 12
};

// The points' precision from the observation equations at the stations'
// orientation `angles`, every coordinate and rotation an unknown, bordered by
// the six conditions of translation and rotation about the centroid. A small
// turn w of a station in its own frame is its rotation unknown: any regular
// choice gives the coordinates the same precision.
reference_precision reference(const synthetic_network& net, const double angles[2][3]) {
  const int points = static_cast<int>(net.points.size());
  const int n = 3 * points + 3 * 2, bordered = n + 6;
  std::vector<real> K(static_cast<std::size_t>(bordered) * bordered, 0.0L);
  auto at = [&](int i, int j) -> real& { return K[static_cast<std::size_t>(i) * bordered + j]; };
  for (const sight& s : net.sights) {
    const std::array<vector3, 3> M = rotation(angles[s.from]);
    vector3 d, l{};
    for (int k = 0; k < 3; ++k) d[k] = static_cast<real>(net.points[s.to].x[k]) - net.points[s.from].x[k];
    for (int i = 0; i < 3; ++i)
      for (int k = 0; k < 3; ++k) l[i] += M[k][i] * d[k];  // l = M^T d
    const real h2 = l[0] * l[0] + l[1] * l[1], h = std::sqrt(h2), s2 = h2 + l[2] * l[2];
    vector3 by_l;  // derivative of the observation by l, over its sigma
    if (s.type == obs_horizontal_direction)
      by_l = {-l[1] / h2 / angle_sigma, l[0] / h2 / angle_sigma, 0.0L};
    else if (s.type == obs_zenith_angle)
      by_l = {-l[0] * l[2] / (s2 * h) / angle_sigma, -l[1] * l[2] / (s2 * h) / angle_sigma,
              h / s2 / angle_sigma};
    else
      by_l = {l[0] / std::sqrt(s2) / distance_sigma, l[1] / std::sqrt(s2) / distance_sigma,
              l[2] / std::sqrt(s2) / distance_sigma};
    // dl/dP = M^T, dl/dS = -M^T, dl/dw = [l]x (l becomes l - w x l).
    std::vector<std::pair<int, real>> row;
    for (int k = 0; k < 3; ++k) {
      real by_target = 0.0L;
      for (int i = 0; i < 3; ++i) by_target += by_l[i] * M[k][i];
      row.emplace_back(3 * s.to + k, by_target);
      row.emplace_back(3 * s.from + k, -by_target);
    }
    const vector3 by_turn = {by_l[2] * l[1] - by_l[1] * l[2], by_l[0] * l[2] - by_l[2] * l[0],
                             by_l[1] * l[0] - by_l[0] * l[1]};
    for (int k = 0; k < 3; ++k) row.emplace_back(3 * points + 3 * s.from + k, by_turn[k]);
    for (const auto& [i, ai] : row)
      for (const auto& [j, aj] : row) at(i, j) += ai * aj;
  }
  vector3 centroid{};
  for (const true_point& p : net.points)
    for (int k = 0; k < 3; ++k) centroid[k] += static_cast<real>(p.x[k]) / points;
  for (int p = 0; p < points; ++p) {
    vector3 d;
    for (int k = 0; k < 3; ++k) d[k] = net.points[p].x[k] - centroid[k];
    const real conditions[6][3] = {{1, 0, 0},     {0, 1, 0},     {0, 0, 1},
                                   {0, -d[2], d[1]}, {d[2], 0, -d[0]}, {-d[1], d[0], 0}};
    for (int c = 0; c < 6; ++c)
      for (int k = 0; k < 3; ++k) at(n + c, 3 * p + k) = at(3 * p + k, n + c) = conditions[c][k];
  }
  const std::vector<real> Q = dense_inverse(K, bordered);
  auto q = [&](int i, int j) { return Q[static_cast<std::size_t>(i) * bordered + j]; };
  reference_precision result;
  for (int p = 0; p < points; ++p) {
    const int x = 3 * p;
    result.sd.push_back({std::sqrt(q(x, x)), std::sqrt(q(x + 1, x + 1)), std::sqrt(q(x + 2, x + 2))});
    const real half_sum = (q(x, x) + q(x + 1, x + 1)) / 2;
    const real root = std::hypot((q(x, x) - q(x + 1, x + 1)) / 2, q(x, x + 1));
    result.plane.push_back({std::sqrt(half_sum + root), std::sqrt(half_sum - root)});
  }
  return result;
}

class FreeTilts : public EngineTest {};

TEST_F(FreeTilts, BothSolversGiveThePrecisionOfTheBorderedEquations) {
  const struct {
    const char* name;
    double heights[5];
  } cases[] = {
      {"every object at one height", {0, 0, 0, 0, 0}},
      {"on a slope", {0, 3, 12, 20, 7}},
  };
  const double angles[2][3] = {{0.0, 0.0, 0.01}, {0.0, 0.0, 0.01}};  // as the rows are filled
  for (const auto& c : cases) {
    const synthetic_network net = drawn_network(c.heights);
    const reference_precision expected = reference(net, angles);
    for (const bool compact : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (compact ? ", compact" : ", Gauss-Jordan"));
      auto run = std::make_unique<project>(&feedback_, "free.inp");
      net.fill(*run, 3, 0.0);
      for (int s = 0; s < 2; ++s) run->edit_sta[s].d1rot = run->edit_sta[s].d2rot = 1;
      run->istat = -2;  // error propagation, as the application asks
      feedback_.expectDecision(0, "Do you want to compute new approximate values?");
      auto engine = std::make_unique<vorn>(run.get());
      ASSERT_EQ(0, engine->vornstart()) << listing_text(*run);
      ASSERT_EQ(6, engine->ndatum);
      ASSERT_EQ(0, compact ? engine->vornL2() : engine->vornjordan()) << listing_text(*run);
      for (int p = 0; p < engine->npt; ++p) {
        const engine_point& point = engine->points[p];
        SCOPED_TRACE(point.name);
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(expected.sd[p][k], point.sxpt[k], 1e-10 * expected.sd[p][k]) << k;
        EXPECT_NEAR(expected.plane[p][0], point.ell[0], 1e-10 * expected.plane[p][0]);
        EXPECT_NEAR(expected.plane[p][1], point.ell[3], 1e-10 * expected.plane[p][1]);
      }
    }
  }
}

}  // namespace
}  // namespace engine_test
