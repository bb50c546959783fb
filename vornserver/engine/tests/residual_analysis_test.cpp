// The simple residual analysis that closes a run without statistics, on
// levelling networks small enough to work by hand.

#include <string>

#include "solver_test_support.h"
#include "vorn/compact_solution.h"

namespace engine_test {
namespace {

class ResidualAnalysis : public SolutionTest {
protected:
  void SetUp() override {
    SolutionTest::SetUp();
    run_->dim = 1;
    run_->istat = 0;
    const double heights[] = {0.0, 1.0, 2.5};
    for (int p = 0; p < 3; ++p) net_.add_target("H" + std::to_string(p), 0.0, 0.0, heights[p]);
    net_.free_coordinates(1, {2});
    net_.free_coordinates(2, {2});
  }
  // Adjusts with statistics record `stats` and returns the listing.
  std::string adjust(run_statistics& stats) {
    solution_setup setup = net_.setup(*run_);
    close_observations(setup);
    setup.difh[0].val += misclosure;
    setup.stats = &stats;
    compact_solution solver(setup);
    EXPECT_EQ(0, solver.run());
    observations = setup.difh;
    return listing_text(*run_);
  }

  double misclosure = 0.0;
  engine_observation* observations = nullptr;
};

// A loop of three equal height differences that misses by 7.5 mm: each
// residual (observed minus adjusted) is 2.5 mm, 2.5 sigma, and vPv = 3 * 2.5^2
// on one degree of freedom.
TEST_F(ResidualAnalysis, ALevellingLoopSharesItsMisclosure) {
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}})
    net_.observe(test_network::height_difference, from, to, 0.0, 0.001);
  misclosure = 0.0075;
  run_statistics stats{};
  const std::string listing = adjust(stats);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(0.0025, observations[i].res, 1e-12);
    EXPECT_EQ(7, observations[i].flags);  // the class (2, 3]
  }
  EXPECT_NE(std::string::npos,
            listing.find("\n\nSimple residuals analysis\n\n"
                         "degree of freedom =      1\n"
                         "Fail the one-tailed test on the estimated variance factor\n"
                         "variance          =     18.750000\n"
                         "sig a priori      =      1.000000\n"
                         "sig a posteriori  =      4.330127\n"
                         "\n\nheight difference residuals\n"
                         "H0 H1        1.007500        0.002500         q\n"));
  EXPECT_EQ(1, stats.dof);
  EXPECT_EQ(-1, stats.s0test);
  EXPECT_NEAR(4.330127, stats.s0post, 1e-6);
}

TEST_F(ResidualAnalysis, WithoutRedundancyThereIsNoTest) {
  net_.observe(test_network::height_difference, 0, 1, 0.0, 0.001);
  net_.observe(test_network::height_difference, 1, 2, 0.0, 0.001);
  run_statistics stats{};
  stats.dof = 7;  // overwritten
  const std::string listing = adjust(stats);
  EXPECT_NE(std::string::npos, listing.find("\n\nSimple residuals analysis\n\n"
                                            "sig a priori      =      1.000000\n"
                                            "sig a posteriori  =      0.000000\n"));
  EXPECT_EQ(std::string::npos, listing.find("one-tailed"));
  EXPECT_EQ(0, stats.dof);
  EXPECT_EQ(0, stats.s0test);
  EXPECT_EQ(0.0, stats.s0post);
}

}  // namespace
}  // namespace engine_test
