// The iteration loop with a solver whose corrections are scripted pass by pass.

#include <cmath>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "project/listing.h"
#include "solution_support.h"

namespace engine_test {
namespace {

// Drives the iteration loop of the solver without any real adjustment, so that stopping, return
// codes, messages and clean-up can be checked alone. resolution() copies a scripted vector into
// delta, run() applies it to the network and decides whether to go on, and the tests read the
// effect from the points, the counters, the feedback channel and the listing. The fixture's
// unknowns are T's x, y and z at 0 to 2 and the station's rotation at 3, and the scripted vectors
// must follow that order. Network and listing outlive a solver, so a second solver in one test
// starts from already corrected values.
class scripted_solver : public solution {
public:
  using solution::solution;

  std::deque<std::vector<double>> passes;  // corrections handed out per pass
  int prepare_result = 0;
  int resolution_result = 0;
  int finished = 0;
  int solved = 0;
  const double* datum_values() const { return datum; }

protected:
  void finish() override { ++finished; }
  void banner() override {}
  void debugnormal() override {}
  int prepare() override {
    delta.assign(static_cast<std::size_t>(total), 0.0);
    return prepare_result;
  }
  void init_normal() override {}
  int resolution() override {
    // Counted before the scripted failure, so solved tells how often the loop asked for a
    // solution, not how often it got one.
    ++solved;
    if (resolution_result != 0) return resolution_result;
    delta = passes.front();
    // The last vector stays in the queue, so front() remains valid however many passes the loop
    // makes; a script needs at least one vector unless resolution_result is set.
    if (passes.size() > 1) passes.pop_front();
    return 0;
  }
  void add_row(int, int, double) override {}
  int inverse_normal() override { return 0; }
};

class IterationLoop : public SolutionTest {
protected:
  void SetUp() override {
    SolutionTest::SetUp();
    run_->dim = 3;
    run_->istat = 0;
    run_->itermax = 5;
    run_->valstop = 1e-4;
    const int s = net_.add_station("S", 0.0, 0.0, 0.0);
    net_.free_rotation(s, 2);
    const int t = net_.add_target("T", 10.0, 20.0, 30.0);
    net_.free_coordinates(t, {0, 1, 2});
  }
  // A solver over the network whose passes move T's x by `sizes` in turn (the
  // last size repeats) and turn the station by 1 rad every pass.
  std::unique_ptr<scripted_solver> solver(std::initializer_list<double> sizes) {
    auto made = std::make_unique<scripted_solver>(net_.setup(*run_));
    for (double size : sizes) made->passes.push_back({size, 0.0, 0.0, 1.0});
    return made;
  }
  double target_x() { return net_.point(1).xpt[0]; }
  std::string listing() { return listing_text(*run_); }
};

TEST_F(IterationLoop, StopsAtTheFirstPassWithinTheThreshold) {
  // The last size equals valstop, so the threshold itself must count as converged.
  auto s = solver({0.5, 0.01, 1e-4});
  EXPECT_EQ(0, s->run());
  EXPECT_EQ(3, s->solved);
  EXPECT_EQ(1, s->finished);
  EXPECT_NEAR(10.5101, target_x(), 1e-12);
  // The station turned by 3 rad: only coordinates decide convergence.
  EXPECT_NEAR(3.0, net_.point(0).xex[2], 1e-12);
  EXPECT_TRUE(feedback_.saw("Start resolution..."));
  // Progress messages number passes from 0: the second pass, with 0.01, shows as 1, while the
  // final line counts 3.
  EXPECT_TRUE(feedback_.saw(format_text("      Iteration  1 %22.7lf", 0.01)));
  EXPECT_TRUE(feedback_.saw("The solution has converged"));
  EXPECT_NE(std::string::npos, listing().find("\n\nFinal results after 3 iterations\n\n"));
}

TEST_F(IterationLoop, ThePassAtTheLimitMayStillConverge) {
  // Passes 0, 1 and 2 all run, so a limit of 2 means three solves.
  run_->itermax = 2;
  auto converging = solver({0.5, 0.01, 1e-5});
  EXPECT_EQ(0, converging->run());
  EXPECT_EQ(3, converging->solved);
  // Checked before the second solver runs, because that one writes the same message into the
  // shared listing.
  EXPECT_EQ(std::string::npos, listing().find("No convergence"));

  auto running_on = solver({0.5, 0.01, 1e-3});
  EXPECT_EQ(-4, running_on->run());
  EXPECT_EQ(3, running_on->solved);
  EXPECT_EQ(1, running_on->finished);
  EXPECT_NE(std::string::npos, listing().find("\nNo convergence after 2 iterations\n"));
}

TEST_F(IterationLoop, CorrectionsThatAreNotNumbersOrTooLargeStopTheRun) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct stop_case {
    std::vector<double> second_pass;
    double x_after;  // a non-finite pass corrects nothing
  };
  // The NaN in the second case sits on the station's rotation: rotations have no say in
  // convergence, yet a bad one must still stop the run.
  for (const stop_case& c : {stop_case{{nan, 0.0, 0.0, 0.0}, 10.5},
                             stop_case{{0.0, 0.0, 0.0, nan}, 10.5},
                             stop_case{{inf, 0.0, 0.0, 0.0}, 10.5},
                             stop_case{{2e7, 0.0, 0.0, 0.0}, 10.5 + 2e7}}) {
    // Earlier cases moved T and left messages; without this reset x_after and the count of one
    // would depend on the order of the cases.
    net_.point(1).xpt[0] = 10.0;
    feedback_.Reset();
    auto s = solver({0.5});
    s->passes.push_back(c.second_pass);
    EXPECT_EQ(-4, s->run());
    EXPECT_EQ(1, s->finished);
    EXPECT_EQ(c.x_after, target_x());
    EXPECT_EQ(1, feedback_.count("Problem at iteration  1 with delta["));
    EXPECT_FALSE(feedback_.saw("The solution has converged"));
  }
}

TEST_F(IterationLoop, TheDivergenceLimitFollowsTheThreshold) {
  run_->valstop = 1e-7;  // limit 1e7: exactly the limit is accepted
  auto at_limit = solver({1e7, 0.0});
  EXPECT_EQ(0, at_limit->run());
  auto beyond = solver({1.0000001e7});
  EXPECT_EQ(-4, beyond->run());
  EXPECT_TRUE(feedback_.saw("Problem at iteration  0 with delta[0] 10000001.000000"));
}

TEST_F(IterationLoop, WhoFinishesTheSolverDependsOnTheRunMode) {
  struct mode_case {
    int istat;
    int passes;
    int finished;
    bool final_results;
  };
  // With istat -1 the loop ends after one pass although 0.5 is far above the threshold.
  for (const mode_case& c : {mode_case{1, 2, 0, true}, mode_case{-2, 0, 0, false},
                             mode_case{-1, 1, 0, true}, mode_case{0, 2, 1, true}}) {
    SCOPED_TRACE(c.istat);
    run_->istat = c.istat;
    auto s = solver({0.5, 0.0});
    // The listing grows over the cases, so the search starts where this run begins; otherwise the
    // -2 case would find the first case's results.
    const std::size_t listed = listing().size();
    EXPECT_EQ(0, s->run());
    EXPECT_EQ(c.passes, s->solved);
    EXPECT_EQ(c.finished, s->finished);
    EXPECT_EQ(c.final_results, listing().find("Final results", listed) != std::string::npos);
  }
  // The simplex run's single pass is listed without a pass count.
  EXPECT_NE(std::string::npos, listing().find("\n\nFinal results\n\n"));
}

TEST_F(IterationLoop, FailedStagesStopWithTheirCodes) {
  auto unprepared = solver({0.5});
  unprepared->prepare_result = -1;
  EXPECT_EQ(-2, unprepared->run());
  EXPECT_EQ(0, unprepared->solved);
  auto unsolved = solver({0.5});
  unsolved->resolution_result = -2;
  EXPECT_EQ(-3, unsolved->run());
  // A failed stage still finishes the solver, once, in this run mode.
  EXPECT_EQ(1, unprepared->finished);
  EXPECT_EQ(1, unsolved->finished);
  const std::string text = listing();
  EXPECT_NE(std::string::npos, text.find("\nProgram stops in prepare\n"));
  EXPECT_NE(std::string::npos, text.find("\nProgram stops in resolution\n"));
  EXPECT_EQ(10.0, target_x());
}

TEST_F(IterationLoop, LumpRotationsLoseWholeTurnsAndDatumRowsCorrectTheDatum) {
  const double params[7] = {0.0, 0.0, 0.0, 0.0, 0.0, 6.0, 1.0};
  net_.add_lump(1, 0, 1, 2, params);
  solution_setup setup = net_.setup(*run_);
  setup.ndatum = 4;  // translations and the rotation about the vertical
  setup.total = setup.ncoord + setup.nother + setup.ndatum;
  scripted_solver s(setup);
  std::vector<double> pass(static_cast<std::size_t>(setup.total), 0.0);
  pass[4 + 5] = 1.0;                   // rz of the lump epoch: 7 rad
  // There are 3 coordinates, 1 rotation, 7 lump parameters and 4 datum rows, so this is index 14.
  // As the fourth datum row it must reach datum[5], not datum[3].
  pass[setup.total - 1] = 0.25;        // the datum rotation row
  s.passes.push_back(pass);
  // All coordinate corrections are zero, so the first pass converges and each correction is
  // applied just once.
  EXPECT_EQ(0, s.run());
  const double turn = 8.0 * std::atan(1.0);
  // 7 rad less one turn leaves about 0.7168. The result is visible through setup because the
  // solver corrects the same lump storage.
  EXPECT_NEAR(7.0 - turn, setup.lumps[0].rz[0], 1e-15);
  EXPECT_EQ(0.25, s.datum_values()[5]);
}

}  // namespace
}  // namespace engine_test
