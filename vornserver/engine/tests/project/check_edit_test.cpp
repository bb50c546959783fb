// The input pre-check: shot counts, the report, and approximate values
// spread through the network and levelled on request.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "network_rows.h"
#include "precheck_support.h"
#include "project/listing.h"

namespace engine_test {
namespace {

const char* const report_question = "Do you want a file report on number of shots?";
const char* const skip_question = "Do you want to skip the computatation of approximate values?";

class CheckEdit : public EngineTest {
protected:
  // Two trackers S1 (known) and S2 (to compute, sel 2 at 0) see four known
  // targets by direction, zenith angle and distance; T5 is deselected.
  // `height_differences` adds T1->T2, T2->T3 and T3->T4 observed on the heights of
  // `truth_heights`. A deselected station S0 with stray values leads the rows.
  project& build(const std::vector<pose>& targets, const pose& s1, const pose& s2,
                 const std::vector<double>& truth_heights = {}) {
    run_ = std::make_unique<project>(&feedback_, "run.inp");
    const int n = static_cast<int>(targets.size());
    const int ndifh = truth_heights.empty() ? 0 : n - 1;
    EXPECT_EQ(0, run_->projectalloc(3, n + 1, 2 * n, ndifh, 2 * n, 2 * n, 0, 0, 0, 0));
    put_station(*run_, 0, {"S0", {1.0, 2.0, 3.0}, {0.1, 0.2, 0.3}}, 1, 0);
    put_station(*run_, 1, s1, 1);
    put_station(*run_, 2, {s2.name, {0.0, 0.0, 0.0}}, 1, 2);
    sight_writer rows(*run_);
    for (int i = 0; i < n; ++i) {
      put_target(*run_, i, targets[i]);
      rows.sight(s1, targets[i]);
      rows.sight(s2, targets[i]);
    }
    put_target(*run_, n, {"T5", {9.0, 9.0, 9.0}}, 0);
    for (int k = 0; k < ndifh; ++k)
      observation(run_->edit_difh[k], obs_height_difference, targets[k].name.c_str(),
                  targets[k + 1].name.c_str(), truth_heights[k + 1] - truth_heights[k]);
    return *run_;
  }

  void expect_s2(const pose& truth, double tolerance) {
    const struct edit_sta& row = run_->edit_sta[2];
    EXPECT_EQ(1, row.sel);
    EXPECT_NEAR(truth.x[0], row.X1, tolerance);
    EXPECT_NEAR(truth.x[1], row.X2, tolerance);
    EXPECT_NEAR(truth.x[2], row.X3, tolerance);
  }

  const std::vector<pose>& targets = spread_targets;
  const pose s1{"S1", {0.0, 0.0, 0.0}, {0.01, -0.02, 0.3}};
  const pose s2{"S2", {7.0, 9.0, -1.0}, {0.02, 0.01, -0.6}};
  std::unique_ptr<project> run_;
};

TEST_F(CheckEdit, OnlySpaceProjectsAreChecked) {
  for (int dim : {1, 2}) {
    project& run = build(targets, s1, s2);
    run.dim = dim;
    feedback_.Reset();
    run.check_edit();  // any question would fail the test
    EXPECT_EQ(std::vector<std::string>{"check_edit: Only 3D checks implemented"},
              feedback_.lines());
    EXPECT_EQ(2, run.edit_sta[2].sel);
  }
}

TEST_F(CheckEdit, ReportsShotsAndComputesTheMissingStation) {
  project& run = build(targets, s1, s2);
  feedback_.expectDecision(1, report_question);
  feedback_.expectDecision(0, skip_question);
  run.check_edit();

  std::string expected = "\nChecking Edits for run.out\n\nStations\nS0   \n";
  for (const char* station : {"S1", "S2"})
    expected += format_text("%s   %5d shots     %4d%4d%4d%4d\n", station, 12, 4, 0, 4, 4);
  expected += "\nTargets\n";
  for (const pose& t : targets)
    expected += format_text("%s   %5d shots     %4d%4d%4d%4d\n", t.name.c_str(), 6, 2, 0, 2, 2);
  expected += "T5   \n";
  EXPECT_EQ(expected, read_file("project.chk"));
  EXPECT_TRUE(feedback_.saw("check_edit: some approximate values are missing"));
  EXPECT_EQ(0u, feedback_.pendingAnswers());
  expect_s2(s2, 1e-6);
}

TEST_F(CheckEdit, NoAnswersWriteNoReportAndStillCompute) {
  project& run = build(targets, s1, s2);
  feedback_.expectDecision(0, report_question);
  feedback_.expectDecision(0, skip_question);
  run.check_edit();
  EXPECT_FALSE(std::filesystem::exists("project.chk"));
  expect_s2(s2, 1e-6);
}

TEST_F(CheckEdit, WithoutKnownPointsTheFirstSelectedStationIsTheReference) {
  project& run = build(targets, s1, s2);
  run.edit_sta[1].sel = 2;  // S1 holds its values but is not marked known
  for (int i = 0; i < 4; ++i) {
    run.edit_tar[i].sel = 2;
    run.edit_tar[i].X1 = run.edit_tar[i].X2 = run.edit_tar[i].X3 = 0.0;
  }
  feedback_.expectDecision(0, report_question);
  feedback_.expectDecision(0, skip_question);
  run.check_edit();
  EXPECT_EQ(0, run.edit_sta[0].sel);  // the deselected row 0 stays out
  EXPECT_EQ(1.0, run.edit_sta[0].X1);
  EXPECT_EQ(1, run.edit_sta[1].sel);
  expect_s2(s2, 1e-6);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(1, run.edit_tar[i].sel);
    EXPECT_NEAR(targets[i].x[2], run.edit_tar[i].X3, 1e-6);
  }
}

TEST_F(CheckEdit, KnownNetworkIsNotOfferedApproximation) {
  project& run = build(targets, s1, s2);
  put_station(run, 2, s2, 1);
  feedback_.expectDecision(0, report_question);
  run.check_edit();
  EXPECT_FALSE(feedback_.saw("check_edit: some approximate values are missing"));
  EXPECT_EQ(0u, feedback_.pendingAnswers());
}

// The network is measured in a frame tilted by a along X1 and b along X2; the
// height differences know the true heights, and the levelling takes the tilt out.
TEST_F(CheckEdit, HeightDifferencesLevelTheDatum) {
  const double a = 0.002, b = -0.003;
  auto tilted = [a, b](pose p) {
    p.x[2] += a * p.x[0] + b * p.x[1];
    return p;
  };
  std::vector<pose> seen;
  std::vector<double> heights;
  for (const pose& t : targets) {
    seen.push_back(tilted(t));
    heights.push_back(t.x[2]);
  }
  project& run = build(seen, tilted(s1), tilted(s2), heights);
  const struct edit_sta before = run.edit_sta[0];
  feedback_.expectDecision(0, report_question);
  feedback_.expectDecision(0, skip_question);
  run.check_edit();

  EXPECT_NE(std::string::npos,
            listing_text(run).find("\nedit_app: Use height differences to level the datum\n"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_GT(std::fabs(seen[i].x[2] - targets[i].x[2]), 0.01) << i;  // tilted before
    const double rise = run.edit_tar[i + 1 < 4 ? i + 1 : 0].X3 - run.edit_tar[i].X3;
    const double true_rise = targets[i + 1 < 4 ? i + 1 : 0].x[2] - targets[i].x[2];
    EXPECT_NEAR(true_rise, rise, 2e-4) << i;
  }
  EXPECT_EQ(1, run.edit_sta[2].sel);
  const struct edit_sta& after = run.edit_sta[0];
  EXPECT_EQ(0, after.sel);
  for (auto field : {&edit_sta::X1, &edit_sta::X2, &edit_sta::X3, &edit_sta::X1rot,
                     &edit_sta::X2rot, &edit_sta::X3rot})
    EXPECT_EQ(before.*field, after.*field);
}

// A station left to the pre-check is a good enough start for the adjustment.
TEST_F(CheckEdit, CheckedNetworkAdjustsToTheTruth) {
  project run(&feedback_, "net.inp");
  const synthetic_network net = network_with_unknown_station(run);
  feedback_.expectDecision(0, report_question);
  feedback_.expectDecision(0, skip_question);
  run.check_edit();
  ASSERT_EQ(1, run.edit_sta[2].sel);
  expect_adjusts_to_truth(run, net, feedback_);
}

}  // namespace
}  // namespace engine_test
