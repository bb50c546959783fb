// Tilted trackers: the spreading takes every instrument as levelled, so tilts
// put errors into its values; a resection from three points seen in nearly
// one direction can then place a station far away. The approximation sees
// that such values do not fit the observations and stops the run.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "approximation_networks.h"
#include "network_rows.h"
#include "project/rotation.h"

namespace engine_test {
namespace {

struct tracker {
  const char* name;
  std::array<double, 3> x, rotation;
};

// Three trackers around thirty targets in a 10 m box. From S2 the first three
// targets (T1, T2, T3) lie within 20 gon, T1 and T3 almost in one direction.
const tracker kTrackers[] = {{"S1", {1.7119, 5.3240, 1.5107}, {0.0305, 0.0114, 1.9603}},
                             {"S2", {11.0719, 11.0026, 1.2389}, {-0.0173, -0.0357, 0.7916}},
                             {"S3", {5.7157, 11.2875, 1.7490}, {0.0390, -0.0321, 2.8682}}};
const std::array<double, 3> kTargets[] = {
    {5.4327, 6.6703, 0.6011}, {4.1470, 0.8989, 1.1250}, {5.4862, 6.6033, 2.1842}, {2.0358, 1.9862, 0.6783},
    {1.6057, 1.1849, 2.1367}, {2.9441, 7.4091, 0.9450}, {0.9848, 2.8951, 1.1205}, {5.1737, 5.8545, 1.2951},
    {1.9229, 2.8030, 0.8600}, {9.6223, 0.4771, 1.3879}, {1.4376, 1.7312, 1.4070}, {5.7114, 2.6388, 1.5606},
    {2.6204, 6.1400, 0.9519}, {7.4391, 8.8343, 2.2275}, {5.3049, 7.3079, 2.7235}, {8.0644, 6.2798, 2.5388},
    {2.8104, 7.9470, 2.8124}, {5.0349, 7.3129, 0.4706}, {1.3281, 0.4475, 1.5392}, {2.0199, 7.5743, 1.7243},
    {3.2281, 3.1627, 1.8234}, {2.8796, 5.1197, 0.2239}, {2.5194, 0.3335, 1.9044}, {4.5651, 3.4058, 2.7641},
    {0.3845, 1.5394, 1.5627}, {5.1854, 1.2800, 1.2798}, {2.1023, 7.7630, 2.6384}, {4.1875, 4.3967, 2.2504},
    {7.3804, 0.7465, 0.6649}, {8.9149, 5.2297, 0.8963}};
constexpr int kTargetCount = static_cast<int>(std::size(kTargets));

std::string targetName(int t) { return "T" + std::to_string(t + 1); }

// Every tracker sees every target; the observations are exact for the true
// positions and rotations (tilts scaled by `tilt`), the approximate values
// given are the truth a centimetre off. Every coordinate and rotation is free.
void fill(project& run, double tilt) {
  const int n = 3 * kTargetCount;
  ASSERT_EQ(0, run.projectalloc(3, kTargetCount, n, 0, n, n, 0, 0, 0, 0));
  run.dim = 3;
  run.istat = 0;
  for (int s = 0; s < 3; ++s) {
    const tracker& t = kTrackers[s];
    station(run, s, t.name, t.x[0] + 0.01, t.x[1] - 0.01, t.x[2]);
    edit_sta& row = run.edit_sta[s];
    row.typ = 1;
    row.X1rot = tilt * t.rotation[0];
    row.X2rot = tilt * t.rotation[1];
    row.X3rot = t.rotation[2] + 0.001;
  }
  for (int t = 0; t < kTargetCount; ++t)
    target(run, t, targetName(t).c_str(), kTargets[t][0] + 0.01, kTargets[t][1], kTargets[t][2]);
  int k = 0;
  for (const tracker& s : kTrackers) {
    double m[3][3];
    rotation_matrix(tilt * s.rotation[0], tilt * s.rotation[1], s.rotation[2], m);
    for (int t = 0; t < kTargetCount; ++t, ++k) {
      double d[3], u[3];
      for (int i = 0; i < 3; ++i) d[i] = kTargets[t][i] - s.x[i];
      for (int i = 0; i < 3; ++i) u[i] = m[0][i] * d[0] + m[1][i] * d[1] + m[2][i] * d[2];
      const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      const std::string to = targetName(t);
      observation(run.edit_dir1[k], obs_horizontal_direction, s.name, to.c_str(),
                  run.htoraw(1, std::atan2(u[1], u[0])), 0.0005);
      observation(run.edit_dir2[k], obs_zenith_angle, s.name, to.c_str(), run.vtoraw(1, std::asin(u[2] / length)),
                  0.0005);
      observation(run.edit_dist[k], obs_distance, s.name, to.c_str(), length, 0.00002);
    }
  }
}

// Every adjusted coordinate at the truth.
void expect_adjusted_truth(const vorn& engine, double tolerance) {
  for (const tracker& s : kTrackers)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(s.x[i], engine.points[engine.vornsearch(s.name)].xpt[i], tolerance) << s.name << i;
  for (int t = 0; t < kTargetCount; ++t)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(kTargets[t][i], engine.points[engine.vornsearch(targetName(t).c_str())].xpt[i], tolerance)
          << targetName(t) << i;
}

TEST_F(Approximation, TiltedTrackersWhoseNewValuesDoNotFitStopTheRun) {
  project run(&feedback_, "run.inp");
  fill(run, 1.0);
  feedback_.expectDecision(1);
  vorn engine(&run);
  EXPECT_EQ(-4, engine.vornstart());
  const std::string listing = listing_text(run);
  EXPECT_NE(std::string::npos, listing.find("approx: The approximate values do not fit the observations: "))
      << listing;
  const auto& lines = feedback_.lines();
  EXPECT_NE(lines.end(), std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
              return line.starts_with("approx: The approximate values do not fit the observations: ");
            }));
}

TEST_F(Approximation, TiltedTrackersAdjustFromTheValuesGiven) {
  project run(&feedback_, "run.inp");
  fill(run, 1.0);
  feedback_.expectDecision(0);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  ASSERT_EQ(0, engine.vornL2());
  // The datum is free: the adjusted network sits where the values given put
  // it, within their centimetre.
  expect_adjusted_truth(engine, 0.02);
}

// Levelled, the same network approximates exactly (but for the centimetre
// by which the station that holds the datum was given) and adjusts.
TEST_F(Approximation, LevelledTrackersApproximateAndAdjust) {
  project run(&feedback_, "run.inp");
  fill(run, 0.0);
  feedback_.expectDecision(1);
  vorn engine(&run);
  ASSERT_EQ(0, engine.vornstart());
  for (int t = 0; t < kTargetCount; ++t)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(kTargets[t][i], engine.points[engine.vornsearch(targetName(t).c_str())].x0[i], 0.03)
          << targetName(t) << i;
  ASSERT_EQ(0, engine.vornL2());
  expect_adjusted_truth(engine, 0.03);
}

}  // namespace
}  // namespace engine_test
