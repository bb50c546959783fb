// Station resection: a station's position and angles from its sightings of
// known targets, checked against the pose the sightings were made from.

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "precheck_support.h"

namespace engine_test {
namespace {

class Resection : public EngineTest {
protected:
  // One station (typ `typ`, sel 2, everything 0) that sights the targets by
  // direction, zenith angle and distance.
  project& build(int typ, const pose& truth, const std::vector<pose>& targets) {
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    const int n = static_cast<int>(targets.size());
    EXPECT_EQ(0, run_->projectalloc(1, n, n, 0, n, n, 0, 0, 0, 0));
    put_station(*run_, 0, {truth.name, {0.0, 0.0, 0.0}}, typ, 2);
    sight_writer rows(*run_);
    for (int i = 0; i < n; ++i) {
      put_target(*run_, i, targets[i]);
      rows.sight(truth, targets[i]);
    }
    return *run_;
  }

  void expect_pose(const pose& truth, double position, double angles) {
    const struct edit_sta& row = run_->edit_sta[0];
    EXPECT_EQ(1, row.sel);
    EXPECT_NEAR(truth.x[0], row.X1, position);
    EXPECT_NEAR(truth.x[1], row.X2, position);
    EXPECT_NEAR(truth.x[2], row.X3, position);
    EXPECT_NEAR(truth.angles[0], row.X1rot, angles);
    EXPECT_NEAR(truth.angles[1], row.X2rot, angles);
    EXPECT_NEAR(truth.angles[2], row.X3rot, angles);
  }

  // The station row as `build` left it: sel 2 and every value 0.
  void expect_untouched() {
    const struct edit_sta& row = run_->edit_sta[0];
    EXPECT_EQ(2, row.sel);
    for (double value : {row.X1, row.X2, row.X3, row.X1rot, row.X2rot, row.X3rot})
      EXPECT_EQ(0.0, value);
  }

  std::string report() { return read_file("resect.out"); }

  std::unique_ptr<project> run_;
};

TEST_F(Resection, TrackerIsRecoveredFromFourExactTargets) {
  const pose truth{"S1", {5.0, -3.0, 2.0}, {0.05, -0.03, 0.9}};
  project& run = build(1, truth, spread_targets);
  ASSERT_EQ(0, run.do_resect(0, 4));
  expect_pose(truth, 1e-6, 1e-8);
  const std::string text = report();
  EXPECT_EQ(0u, text.find("\nUse new technic on points: ")) << text;
  EXPECT_NE(std::string::npos, text.find("\nSolution for S1 ")) << text;
  EXPECT_NE(std::string::npos, text.find("\nResiduals (gons-gons-length unit)\nT1 ")) << text;
  EXPECT_TRUE(feedback_.lines().empty());
}

// The listed precision comes from the solver's partials; partials by
// differences must give the same standard deviations.
TEST_F(Resection, ListedPrecisionAgreesWithPartialsByDifferences) {
  const pose truth{"S1", {5.0, -3.0, 2.0}, {0.05, -0.03, 0.9}};
  project& run = build(1, truth, spread_targets);
  const double angle_sigma = 0.3, distance_sigma = 0.05;  // gon, metres: sizeable sigmas
  for (int i = 0; i < 4; ++i) {
    run.edit_dir1[i].std = run.edit_dir2[i].std = angle_sigma;
    run.edit_dist[i].std = distance_sigma;
  }
  ASSERT_EQ(0, run.do_resect(0, 4));
  auto model = [](const std::vector<double>& u) {
    const pose at{"S1", {u[0], u[1], u[2]}, {u[3], u[4], u[5]}};
    std::vector<double> seen;
    for (const pose& t : spread_targets) {
      const exact_view view = look(at, t.x);
      seen.insert(seen.end(), {view.hz, view.v, view.d});
    }
    return seen;
  };
  std::vector<double> sigmas;
  for (int i = 0; i < 4; ++i)
    sigmas.insert(sigmas.end(),
                  {angle_sigma * run.pi / 200.0, angle_sigma * run.pi / 200.0, distance_sigma});
  const std::vector<double> expected = sigmas_by_differences(
      model,
      {truth.x[0], truth.x[1], truth.x[2], truth.angles[0], truth.angles[1], truth.angles[2]},
      sigmas);
  const std::string text = report();
  const std::vector<double> position = numbers_after(text, "\nSolution for S1 ", 1);
  const std::vector<double> angles = numbers_after(text, "\nSolution for S1 ", 5);
  ASSERT_EQ(3u, position.size()) << text;
  ASSERT_EQ(3u, angles.size()) << text;
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(expected[k], position[k], 2e-5) << k;
    EXPECT_NEAR(expected[k + 3], angles[k], 6e-6) << k;  // the first has 5 decimals
  }
  EXPECT_GT(angles[0], 1e-4);  // the check has digits to compare
}

TEST_F(Resection, TheodoliteTakesThePlaneStartAndConverges) {
  const pose truth{"S1", {5.0, -3.0, 2.0}, {0.0, 0.0, 0.9}};
  project& run = build(0, truth, {spread_targets.begin(), spread_targets.begin() + 3});
  ASSERT_EQ(0, run.do_resect(0, 3));
  expect_pose(truth, 1e-6, 1e-8);
  const std::string text = report();
  EXPECT_EQ(0u, text.find("\nUse Delambre formula on points: 0,1,2\napprox for S1 ")) << text;
  // Distances are never used by a theodolite: the residual lines carry none.
  EXPECT_NE(std::string::npos, text.find("\nT3 ")) << text;
  EXPECT_EQ(std::string::npos, text.substr(text.find("\nT3 ")).find("       0.0000"));
}

TEST_F(Resection, FewerThanThreeUsableSightingsLeaveTheRowAlone) {
  const pose truth{"S1", {5.0, -3.0, 2.0}, {0.05, -0.03, 0.9}};
  const struct {
    const char* name;
    std::function<void(project&)> spoil;
  } cases[] = {
      {"third target still unknown", [](project& run) { run.edit_tar[2].sel = 2; }},
      {"third direction deselected", [](project& run) { run.edit_dir1[2].sel = 0; }},
      {"third direction reads 400 gon", [](project& run) { run.edit_dir1[2].real = 400.0; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    project& run = build(1, truth, {spread_targets.begin(), spread_targets.begin() + 3});
    c.spoil(run);
    EXPECT_EQ(0, run.do_resect(0, 3));
    expect_untouched();
  }
}

TEST_F(Resection, TargetOnTheStationFailsWithCodeTwo) {
  // T1 stands on the station: distance 0, no vertical angle. The closed-form
  // start then puts the station exactly onto T1.
  const pose truth{"S1", {5.0, -3.0, 2.0}, {0.05, -0.03, 0.9}};
  project& run = build(1, truth, {{"T1", truth.x}, spread_targets[1], spread_targets[2]});
  EXPECT_EQ(2, run.do_resect(0, 3));
  EXPECT_NE(std::string::npos, report().find("S1 is too close from point T1\n")) << report();
  EXPECT_TRUE(feedback_.saw("do_resect: Error in runresect with code 2\n"));
  expect_untouched();
}

// Missing, invalid and weightless observations take no part: a solvable rest
// gives the true pose, an unsolvable rest fails without writing anything.
TEST_F(Resection, UnusableObservationsAreLeftOut) {
  const pose tracker{"S1", {5.0, -3.0, 2.0}, {0.05, -0.03, 0.9}};
  const pose theodolite{"S1", {5.0, -3.0, 2.0}, {0.0, 0.0, 0.9}};
  auto drop_vertical = [](project& run) { run.edit_dir2[1].sel = 0; };
  const struct {
    const char* name;
    const pose& truth;
    int typ;
    int targets;
    std::function<void(project&)> spoil;
    int code;
  } cases[] = {
      {"tracker, direction without vertical angle", tracker, 1, 4, drop_vertical, 0},
      {"tracker, 400 gon direction", tracker, 1, 4,
       [](project& run) { run.edit_dir1[3].real = 400.0; }, 0},
      {"tracker, 400 gon zenith angle", tracker, 1, 4,
       [](project& run) { run.edit_dir2[0].real = 400.0; }, 0},
      {"tracker, zero sigma", tracker, 1, 4, [](project& run) { run.edit_dist[2].std = 0.0; }, 0},
      {"theodolite, direction without vertical angle", theodolite, 0, 3, drop_vertical, 4},
      {"theodolite, zero direction sigma", theodolite, 0, 3,
       [](project& run) { run.edit_dir1[0].std = 0.0; }, 4},
      {"tracker, collinear targets", tracker, 1, 4, [](project&) {}, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<pose> targets(spread_targets.begin(), spread_targets.begin() + c.targets);
    if (std::string(c.name).find("collinear") != std::string::npos)
      for (int i = 0; i < c.targets; ++i) targets[i].x = {10.0 * (i + 1), 2.0 * i, -1.0 * i};
    project& run = build(c.typ, c.truth, targets);
    c.spoil(run);
    feedback_.Reset();
    EXPECT_EQ(c.code, run.do_resect(0, c.targets));
    if (c.code == 0) {
      expect_pose(c.truth, 1e-6, 1e-8);
    } else {
      expect_untouched();
      EXPECT_TRUE(feedback_.saw("do_resect: Error in runresect with code 4\n"));
    }
  }
}

TEST_F(Resection, ListedDirectionResidualsAreReducedIntoHalfATurn) {
  // T5 lies just past the half turn; its reading says exactly 200 gon, so
  // observed and computed directions sit on either side of the cut.
  const pose truth{"S1", {0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}};
  std::vector<pose> targets = spread_targets;
  targets.push_back({"T5", {-30.0, -0.0003, 0.5}});
  project& run = build(1, truth, targets);
  run.edit_dir1[4].real = 200.0;
  ASSERT_EQ(0, run.do_resect(0, 5));
  const std::string text = report();
  const std::size_t line = text.find("\nT5 ");
  ASSERT_NE(std::string::npos, line) << text;
  const double residual = std::stod(text.substr(line + 4, 12));
  EXPECT_LT(std::fabs(residual), 0.01) << text.substr(line);
}

// A station resected from approximate targets is a good enough start for the
// adjustment of the whole network.
TEST_F(Resection, ResectedStationLetsTheNetworkAdjustToTheTruth) {
  project run(&feedback_, "net.inp");
  const synthetic_network net = network_with_unknown_station(run);
  ASSERT_EQ(0, run.do_resect(2, 5));
  EXPECT_EQ(1, run.edit_sta[2].sel);
  EXPECT_NEAR(115.0, run.edit_sta[2].X1, 0.2);
  expect_adjusts_to_truth(run, net, feedback_);
}

}  // namespace
}  // namespace engine_test
