// The compact-storage solver on networks whose rows reach elements that a
// profile taken from observation ends alone would miss.

#include <string>

#include "solver_test_support.h"
#include "vorn/compact_solution.h"
#include "vorn/jordan_solution.h"

namespace engine_test {
namespace {

class CompactSolution : public SolutionTest {
protected:
  void SetUp() override {
    SolutionTest::SetUp();
    run_->dim = 3;
    run_->istat = 0;
    run_->itermax = 10;
    run_->valstop = 1e-10;
  }
  // Runs the solver from coordinates and rotations moved off the truth and
  // checks that every unknown comes back.
  void expect_truth_regained(const solution_setup& setup) {
    std::vector<double> truth;
    std::vector<double*> unknowns = net_.unknown_values();
    for (double* value : unknowns) truth.push_back(*value);
    for (std::size_t k = 0; k < unknowns.size(); ++k) *unknowns[k] += 0.01 * (1.0 + k % 3);
    compact_solution solver(setup);
    ASSERT_EQ(0, solver.run());
    for (std::size_t k = 0; k < unknowns.size(); ++k) EXPECT_NEAR(truth[k], *unknowns[k], 1e-9) << k;
    EXPECT_EQ(std::string::npos, listing_text(*run_).find("outside the normal-matrix profile"));
  }
};

// A station held in place with all three rotations free sights fixed points
// only: its rows carry no coordinate unknown, yet couple the rotations.
TEST_F(CompactSolution, RowsWithoutCoordinateUnknownsAreStored) {
  const int s = net_.add_station("S", 0.0, 0.0, 0.0);
  const int s2 = net_.add_station("S2", 50.0, -10.0, 1.0);
  for (int axis : {0, 1, 2}) net_.free_rotation(s, axis);
  net_.free_rotation(s2, 2);
  const int fixed[] = {net_.add_target("F1", 40.0, 10.0, 3.0),
                       net_.add_target("F2", -5.0, 35.0, -2.0),
                       net_.add_target("F3", -30.0, -20.0, 6.0)};
  const int t = net_.add_target("T", 20.0, 25.0, 4.0);
  net_.free_coordinates(t, {0, 1, 2});
  for (int p : fixed) {
    net_.observe(test_network::horizontal, s, p, 0.0, 0.0003);
    net_.observe(test_network::vertical, s, p, 0.0, 0.0003);
  }
  for (int p : {fixed[0], t}) net_.observe(test_network::horizontal, s2, p, 0.0, 0.0003);
  net_.observe(test_network::vertical, s2, t, 0.0, 0.0003);
  net_.observe(test_network::distance, s2, t, 0.0, 0.001);
  const solution_setup setup = net_.setup(*run_);
  close_observations(setup);
  expect_truth_regained(setup);
}

// As many vertical as horizontal directions, but the i-th of each from
// different stations: the tilts of the station that only measures vertical
// angles are coupled to its targets by those rows alone.
TEST_F(CompactSolution, VerticalDirectionsPairedWithOtherStationsAreStored) {
  const int s1 = net_.add_station("S1", 0.0, 0.0, 0.0);
  const int s2 = net_.add_station("S2", 60.0, 5.0, 2.0);
  net_.free_rotation(s1, 2);
  net_.free_rotation(s2, 0);
  net_.free_rotation(s2, 1);
  const int targets[] = {net_.add_target("T1", 20.0, 40.0, 5.0),
                         net_.add_target("T2", 45.0, 30.0, -3.0),
                         net_.add_target("T3", 10.0, -25.0, 8.0)};
  for (int t : targets) net_.free_coordinates(t, {0, 1, 2});
  for (int s : {s1, s2})
    for (int t : targets) net_.observe(test_network::distance, s, t, 0.0, 0.001);
  for (int t : targets) net_.observe(test_network::horizontal, s1, t, 0.0, 0.0003);
  for (int t : targets) net_.observe(test_network::vertical, s2, t, 0.0, 0.0003);
  net_.observe(test_network::vertical, s1, targets[0], 0.0, 0.0003);
  net_.observe(test_network::horizontal, s1, s2, 0.0, 0.0003);
  const solution_setup setup = net_.setup(*run_);
  close_observations(setup);
  expect_truth_regained(setup);
}

TEST_F(CompactSolution, DebugNineDumpsTheNormalMatrixInEveryPass) {
  run_->debug = 9;
  run_->dim = 1;
  const double heights[] = {10.0, 11.5, 9.25};
  for (int p = 0; p < 3; ++p) net_.add_target("H" + std::to_string(p), 0.0, 0.0, heights[p]);
  net_.free_coordinates(1, {2});
  net_.free_coordinates(2, {2});
  net_.observe(test_network::height_difference, 0, 1, 0.0, 0.001);
  net_.observe(test_network::height_difference, 1, 2, 0.0, 0.001);
  net_.observe(test_network::height_difference, 2, 0, 0.0, 0.001);
  const solution_setup setup = net_.setup(*run_);
  close_observations(setup);
  compact_solution solver(setup);
  ASSERT_EQ(0, solver.run());
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("height differences\n"));
  // Unknown 0 (H1) is coupled to itself only, unknown 1 (H2) to both: three
  // stored elements, the first at address 0.
  EXPECT_NE(std::string::npos,
            listing.find("start debugnormal...\n\nNormal matrix line by line\ntype 1\n"
                         "line 0   delta            0.000000000000\n"
                         "0         2000000.000000000000\n"
                         "line 1   delta            0.000000000000\n"
                         "1        -1000000.000000000000\n"
                         "2         2000000.000000000000\n"
                         "type 2\ntype 3\n"));
  EXPECT_NE(std::string::npos, listing.find("\nRHS to check \nfirst RHS     #  0 ="));
  std::size_t dumps = 0;
  for (std::size_t at = listing.find("end debugnormal!\n"); at != std::string::npos;
       at = listing.find("end debugnormal!\n", at + 1))
    ++dumps;
  EXPECT_EQ(1u, dumps);  // error-free and at the truth: one pass suffices
}

// An imported point carries the weight of its earlier adjustment: it is drawn
// back to its imported value as a height difference of equal weight would be,
// by the compact and the Gauss-Jordan solver alike.
TEST_F(CompactSolution, ImportedWeightsPullTowardsTheImportedValue) {
  for (const bool by_jordan : {false, true}) {
    net_ = test_network();
    run_->dim = 1;
    net_.add_target("A", 0.0, 0.0, 0.0);
    const int b = net_.add_target("B", 0.0, 0.0, 1.0);
    net_.free_coordinates(b, {2});
    net_.observe(test_network::height_difference, 0, b, 1.006, 0.001);
    solution_setup setup = net_.setup(*run_);
    int first_unknown = 0;
    double weight = 1e6;  // 1 / (1 mm)^2, as the height difference
    setup.conmode = 2;
    setup.nimport = 1;
    setup.lcon = &first_unknown;
    setup.Qcon = &weight;
    if (by_jordan) {
      jordan_solution solver(setup);
      ASSERT_EQ(0, solver.run());
    } else {
      compact_solution solver(setup);
      ASSERT_EQ(0, solver.run());
    }
    EXPECT_NEAR(1.003, net_.point(b).xpt[2], 1e-12) << (by_jordan ? "Gauss-Jordan" : "compact");
  }
}

}  // namespace
}  // namespace engine_test
