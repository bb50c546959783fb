// Levelling the datum by height differences, and moving a network into the
// frame of one station.

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "precheck_support.h"
#include "project/rotation.h"

namespace engine_test {
namespace {

using point3 = std::array<double, 3>;

class Levelling : public EngineTest {
protected:
  // Targets whose heights are tilted by a along X1 and b along X2, and height
  // differences observed in the untilted frame on the sphere of the project.
  project& build(const std::vector<point3>& truth, const std::vector<std::array<int, 2>>& pairs,
                 double a, double b) {
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    const int n = static_cast<int>(truth.size());
    const int m = static_cast<int>(pairs.size());
    EXPECT_EQ(0, run_->projectalloc(0, n, 0, m, 0, 0, 0, 0, 0, 0));
    auto height = [this](const point3& x) {
      return x[2] + (x[0] * x[0] + x[1] * x[1]) / (2.0 * (run_->r + x[2]));
    };
    for (int i = 0; i < n; ++i) {
      const point3& x = truth[i];
      target(*run_, i, ("T" + std::to_string(i + 1)).c_str(), x[0], x[1],
             x[2] + a * x[0] + b * x[1]);
    }
    for (int k = 0; k < m; ++k) {
      const auto [from, to] = pairs[k];
      observation(run_->edit_difh[k], obs_height_difference, run_->edit_tar[from].name,
                  run_->edit_tar[to].name, height(truth[to]) - height(truth[from]));
    }
    return *run_;
  }
  std::unique_ptr<project> run_;
};

const std::vector<point3> heights = {
    {0.0, 0.0, 10.0}, {100.0, 20.0, 12.0}, {30.0, 90.0, 8.0}, {-50.0, 60.0, 11.0}};
const std::vector<std::array<int, 2>> loop = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 2}};

TEST_F(Levelling, TiltsAreFoundAndExplainTheMisclosures) {
  const double a = 0.001, b = -0.002;
  for (const bool with_unknown_point : {false, true}) {
    SCOPED_TRACE(with_unknown_point ? "with a height difference to an unknown point" : "plain");
    std::vector<point3> truth = heights;
    std::vector<std::array<int, 2>> pairs = loop;
    if (with_unknown_point) {
      truth.push_back({60.0, -40.0, 9.0});
      pairs.push_back({0, 4});
    }
    project& run = build(truth, pairs, a, b);
    if (with_unknown_point) {
      run.edit_tar[4].sel = 2;  // not yet approximated: its coordinates mean nothing
      run.edit_tar[4].X1 = run.edit_tar[4].X2 = run.edit_tar[4].X3 = 0.0;
    }
    const int n = static_cast<int>(pairs.size());
    double sum = 0.0;
    for (const auto [from, to] : loop) {
      const double w =
          a * (heights[to][0] - heights[from][0]) + b * (heights[to][1] - heights[from][1]);
      sum += w * w;
    }
    double found_a = 0.0, found_b = 0.0;
    EXPECT_NEAR(std::sqrt(sum) / n, run.lev_datum(n, &found_a, &found_b), 1e-9);
    EXPECT_NEAR(a, found_a, 1e-9);
    EXPECT_NEAR(b, found_b, 1e-9);
    EXPECT_NEAR(0.0, run.chk_lev_datum(n, found_a, found_b), 1e-10);
    EXPECT_NEAR(std::sqrt(sum) / n, run.chk_lev_datum(n, 0.0, 0.0), 1e-9);
  }
}

TEST_F(Levelling, DifferencesAlongOneAxisGiveNoTilt) {
  project& run =
      build({{0.0, 5.0, 1.0}, {40.0, 5.0, 2.0}, {90.0, 5.0, 0.5}}, {{0, 1}, {1, 2}}, 0.003, 0.0);
  double a = 1.0, b = 1.0;
  EXPECT_GT(run.lev_datum(2, &a, &b), 0.0);
  EXPECT_EQ(0.0, a);
  EXPECT_EQ(0.0, b);
}

// Moving into a station's frame: every selected point is seen from every
// station exactly as before, and the station itself becomes the origin.
class DatumChange : public EngineTest {
protected:
  // S1 (known) and S2 see the targets of `targets`; S3 sees nothing.
  project& build(const pose& s1, const pose& s2, const pose& s3, int s2_sel) {
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    const int n = static_cast<int>(targets.size());
    EXPECT_EQ(0, run_->projectalloc(3, n, 2 * n, 0, 2 * n, 2 * n, 0, 0, 0, 0));
    put_station(*run_, 0, s1, 1);
    // An unknown S2 (sel 2) starts at 0.
    put_station(*run_, 1, s2_sel == 2 ? pose{s2.name, {0.0, 0.0, 0.0}} : s2, 1, s2_sel);
    put_station(*run_, 2, s3, 1);
    sight_writer rows(*run_);
    for (int i = 0; i < n; ++i) {
      put_target(*run_, i, targets[i]);
      rows.sight(s1, targets[i]);
      rows.sight(s2, targets[i]);
    }
    return *run_;
  }
  static pose as_pose(const struct edit_sta& row) {
    return {row.name, {row.X1, row.X2, row.X3}, {row.X1rot, row.X2rot, row.X3rot}};
  }
  const std::vector<pose>& targets = spread_targets;
  std::unique_ptr<project> run_;
};

TEST_F(DatumChange, AtTheOriginTargetsStayAndStationsAreResected) {
  const pose s1{"S1", {0.0, 0.0, 0.0}};
  const pose s2{"S2", {7.0, 9.0, -1.0}, {0.02, 0.01, -0.6}};
  const pose s3{"S3", {-4.0, 2.0, 0.5}, {0.0, 0.0, 0.3}};
  project& run = build(s1, s2, s3, 2);
  run.chg_datum(0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(targets[i].x[0], run.edit_tar[i].X1);
    EXPECT_EQ(targets[i].x[1], run.edit_tar[i].X2);
    EXPECT_EQ(targets[i].x[2], run.edit_tar[i].X3);
  }
  const struct edit_sta& row = run.edit_sta[1];
  EXPECT_EQ(1, row.sel);
  const double found[6] = {row.X1, row.X2, row.X3, row.X1rot, row.X2rot, row.X3rot};
  const double truth[6] = {s2.x[0], s2.x[1], s2.x[2], s2.angles[0], s2.angles[1], s2.angles[2]};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(truth[k], found[k], 1e-6) << k;
  const pose s3_after = as_pose(run.edit_sta[2]);
  EXPECT_EQ(s3.x, s3_after.x);
}

TEST_F(DatumChange, EverySelectedPointMovesIntoTheStationFrame) {
  const pose s1{"S1", {5.0, -3.0, 2.0}, {0.05, -0.03, 0.9}};
  const pose s2{"S2", {-9.0, 6.0, 1.0}, {-0.01, 0.04, 2.1}};
  const pose s3{"S3", {11.0, 13.0, -0.5}, {0.03, 0.0, -2.4}};  // no sightings: not resected
  project& run = build(s1, s2, s3, 1);
  run.edit_tar[3].sel = 0;  // left in the old frame
  run.chg_datum(0);

  for (int i = 0; i < 4; ++i) {
    const point3 moved{run.edit_tar[i].X1, run.edit_tar[i].X2, run.edit_tar[i].X3};
    if (i == 3) {
      EXPECT_EQ(targets[i].x, moved);
      continue;
    }
    // Seen from the origin with angles 0, a moved target shows what S1 saw.
    const exact_view before = look(s1, targets[i].x);
    const exact_view after = look({"O", {0.0, 0.0, 0.0}}, moved);
    EXPECT_NEAR(before.hz, after.hz, 1e-12) << i;
    EXPECT_NEAR(before.v, after.v, 1e-12) << i;
    EXPECT_NEAR(before.d, after.d, 1e-12) << i;
  }
  const pose s1_after = as_pose(run.edit_sta[0]);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(0.0, s1_after.x[k], 1e-6) << k;
    EXPECT_NEAR(0.0, s1_after.angles[k], 1e-8) << k;
  }
  // Resected or only moved, the other stations still see the targets as before.
  for (int s : {1, 2}) {
    const pose& old_pose = s == 1 ? s2 : s3;
    const pose now = as_pose(run.edit_sta[s]);
    for (int i = 0; i < 3; ++i) {
      const point3 moved{run.edit_tar[i].X1, run.edit_tar[i].X2, run.edit_tar[i].X3};
      const exact_view before = look(old_pose, targets[i].x);
      const exact_view after = look(now, moved);
      EXPECT_NEAR(before.hz, after.hz, 1e-8) << s << i;
      EXPECT_NEAR(before.v, after.v, 1e-8) << s << i;
      EXPECT_NEAR(before.d, after.d, 1e-6) << s << i;
    }
  }
}

}  // namespace
}  // namespace engine_test
