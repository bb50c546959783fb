// The simple residual analysis that closes a run without statistics, on
// levelling networks small enough to work by hand.

#include <string>
#include <tuple>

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
    setup.s0 = s0;
    setup.stats = &stats;
    compact_solution solver(setup);
    EXPECT_EQ(0, solver.run());
    observations = setup.difh;
    return listing_text(*run_);
  }

  double misclosure = 0.0;
  double s0 = 1.0;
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

// The same loop closing by 1.5 sigma, with sigma factors of 3: vPv = 3 * 1.5^2
// is tested in units of the a-priori sigma, 6.75 / 9 = 0.75 on one degree of
// freedom, well inside the 95 % of a sound model.
TEST_F(ResidualAnalysis, TheVarianceTestIsInUnitsOfTheAPrioriSigma) {
  for (auto [from, to] : {std::pair{0, 1}, {1, 2}, {2, 0}})
    net_.observe(test_network::height_difference, from, to, 0.0, 0.001);
  run_->sigma_difh = 3.0;
  s0 = 3.0;
  misclosure = 0.0015;
  run_statistics stats{};
  const std::string listing = adjust(stats);
  EXPECT_NE(std::string::npos,
            listing.find("degree of freedom =      1\n"
                         "Pass the one-tailed test on the estimated variance factor\n"
                         "variance          =      0.750000\n"
                         "sig a priori      =      3.000000\n"
                         "sig a posteriori  =      0.866025\n"));
  EXPECT_EQ(1, stats.s0test);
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

// An orientation shared by three directions to fixed points takes a third of
// the error of one of them. Directions are listed as readings in gon, and
// their residuals with the sign a reading has (readings grow clockwise).
using DirectionResiduals = SolutionTest;

TEST_F(DirectionResiduals, ListsReadingsAndResidualsInGon) {
  run_->dim = 2;
  run_->istat = 0;
  const int s = net_.add_station("S", 0.0, 0.0, 0.0);
  net_.free_rotation(s, 2);
  for (auto [name, x, y] : {std::tuple{"A", 100.0, 0.0}, {"B", 0.0, 100.0}, {"C", -100.0, 0.0}})
    net_.observe(test_network::horizontal, s, net_.add_target(name, x, y, 0.0), 0.0, 0.0003);
  solution_setup setup = net_.setup(*run_);
  close_observations(setup);
  const double error = 0.0003;  // radians, on the direction to A
  setup.dir1[0].val += error;
  compact_solution solver(setup);
  ASSERT_EQ(0, solver.run());
  EXPECT_NEAR(2.0 * error / 3.0, setup.dir1[0].res, 1e-12);
  EXPECT_NEAR(-error / 3.0, setup.dir1[1].res, 1e-12);
  // A at 0.0003 rad counter-clockwise reads 399.980901 gon; its residual of
  // 0.0002 rad is -0.012732 gon on the circle.
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("\n\nhorizontal direction residuals\n"
                                            "S A      399.980901       -0.012732          \n"
                                            "S B      300.000000        0.006366          \n"));
}

// Image points off by more than half a pixel on either axis are rejects,
// listed with their camera after the run's name.
using ImageRejects = SolutionTest;

TEST_F(ImageRejects, ListsThePointsOffByMoreThanHalfAPixel) {
  const int s = net_.add_station("S", 0.0, 0.0, 10.0);
  const double params[camera_param_count] = {20.0};
  const int c = net_.add_camera("C1", 0.01, 0.02, 1000.0, 800.0, params);
  const double residuals[][2] = {{0.4, 0.6}, {0.1, -0.2}, {-0.45, 0.5}};
  for (int t = 0; t < 3; ++t) {
    const int p = net_.add_target("T" + std::to_string(t + 1), t - 1.0, 0.5 * t, 0.0);
    net_.observe_image(c, s, p, 0.0, 0.0, 1.0, 1.0);
  }
  solution_setup setup = net_.setup(*run_);
  {
    // Observed = computed + the residual wanted: the computed values are the
    // negated residuals of zero observations.
    row_recorder zero(setup);
    ASSERT_EQ(0, zero.justout());
    for (int i = 0; i < 3; ++i) {
      setup.obsu[i].val = -setup.obsu[i].res + residuals[i][0];
      setup.obsv[i].val = -setup.obsv[i].res + residuals[i][1];
    }
  }
  row_recorder solver(setup);
  ASSERT_EQ(0, solver.justout());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(residuals[i][0], setup.obsu[i].res, 1e-9);
    EXPECT_NEAR(residuals[i][1], setup.obsv[i].res, 1e-9);
  }
  EXPECT_EQ(std::string(run_->name) + "\n"
                "S T1       0.40      0.60*\n"
                "\nCamera information\n"
                "\nC1        focal length        20.000000\n"
                "          principal point      0.000000     0.000000\n",
            read_file("rejects"));
  // The listing shows every point, in pixels and in thousandths of the unit.
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos,
            listing.find("\n\nphoto coordinates (pixel and 1/1000th unit)\n"
                         "S T1       0.40      0.60*             4.0    12.0\n"
                         "S T2       0.10     -0.20              1.0    -4.0\n"
                         "S T3      -0.45      0.50             -4.5    10.0\n"));
}

}  // namespace
}  // namespace engine_test
