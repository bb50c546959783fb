// The L1 solver on levelling networks: blunders, free networks, balancing.

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "solver_test_support.h"
#include "vorn/simplex_solution.h"

namespace engine_test {
namespace {

// Widens access to the solver's steps with using-declarations, so that a test can drive one pass
// by hand in place of run(): banner, prepare, init_normal, the row builders, resolution. The
// accessors below return the solver's own vectors by reference, so they show its state at the
// moment of reading and end with the solver.
class simplex_probe : public simplex_solution {
public:
  using simplex_solution::simplex_solution;
  using simplex_solution::banner;
  using simplex_solution::init_normal;
  using simplex_solution::norm_difh;
  using simplex_solution::norm_dir1;
  using simplex_solution::norm_dir2;
  using simplex_solution::norm_dist;
  using simplex_solution::norm_weight;
  using simplex_solution::prepare;
  using simplex_solution::resolution;

  // The next pass is an L1 pass from the values as they are, without the
  // least-squares start passes a run makes first.
  void without_start() { starting_ = false; }
  // Indexed by unknown number, not by point: the correction of a point's height stands at its
  // n0[2].
  const std::vector<double>& corrections() const { return delta; }
  const std::vector<double>& weights() const { return pd; }
  // The weights before balancing; weights() holds those after it, so the two together show whether
  // prepare changed any.
  const std::vector<double>& initial_weights() const { return t; }
  int unknowns() const { return total; }
};

// The heights and line count of the levelling test network.
const double true_heights[5] = {0.0, 1.0, 2.5, 0.7, 1.8};
// Bounds the loops over setup.difh, so it must follow the number of lines in the levelling
// network.
constexpr int line_count = 9;

class SimplexSolver : public SolutionTest {
protected:
  // P0 fixed (unless `free`), every other height an unknown, the approximate
  // heights off by up to 0.4 m.
  solution_setup build_levelling(bool free, int blunder_line = -1, double blunder = 0.0) {
    // The network is built before the offsets are added, so these move only the approximate
    // heights while the observations still fit true_heights: P1 starts at 1.0 + 0.3 = 1.3 and
    // needs a correction of -0.3.
    solution_setup setup = build_network(net_, *run_, test_shape::levelling, free);
    if (blunder_line >= 0) setup.difh[blunder_line].val += blunder;
    const double offsets[5] = {0.0, 0.3, -0.2, 0.4, -0.1};
    // P0 has offset 0, so it starts at its true height in the free network too.
    for (int p = free ? 0 : 1; p < 5; ++p) net_.point(p).xpt[2] += offsets[p];
    return setup;
  }

  // banner, prepare (answering the balancing question), one pass, simplex.
  int adjust(simplex_probe& solver, const solution_setup& setup, bool balance = false) {
    // The answer has to be queued before prepare, which asks the question.
    feedback_.expectDecision(balance ? 1 : 0, balance_question);
    solver.banner();
    const int prepared = solver.prepare();
    // A refusal by prepare ends the pass before any row is formed, so the caller gets either its
    // code or that of resolution.
    if (prepared != 0) return prepared;
    solver.without_start();
    solver.init_normal();
    form_geodetic_rows(solver, setup);
    return solver.resolution();
  }

  // A single pass leaves its result in the corrections and does not move the point, so the height
  // is put together here. A fixed height has a negative n0[2] and counts as it stands.
  double corrected_height(const simplex_probe& solver, int p) {
    const engine_point& point = net_.point(p);
    return point.xpt[2] + (point.n0[2] >= 0 ? solver.corrections()[point.n0[2]] : 0.0);
  }
};

TEST_F(SimplexSolver, OneBlunderTakesTheWholeResidualObservedMinusComputedAndIsMarked) {
  // The blunder makes the observed height difference 0.1 m too long: its
  // residual is +0.1, as least squares signs it.
  const solution_setup setup = build_levelling(false, 1, 0.1);
  simplex_probe solver(setup);
  ASSERT_EQ(0, adjust(solver, setup));
  for (int p = 1; p < 5; ++p) EXPECT_NEAR(true_heights[p], corrected_height(solver, p), 1e-9);
  for (int k = 0; k < line_count; ++k) {
    EXPECT_NEAR(k == 1 ? 0.1 : 0.0, setup.difh[k].res, 1e-9) << "line " << k;
  }
  solver.list_results();
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("\n\nSimplex solution\nVersion 0.0\n"));
  EXPECT_NE(std::string::npos, listing.find("P1 P2    0.100000 *\n")) << listing;
}

TEST_F(SimplexSolver, PassesGoOnToConvergenceWithinTheIterationLimit) {
  // The levelling is linear: pass 0 moves the heights to the L1 minimum and
  // pass 1 finds nothing left to move.
  for (const int itermax : {0, 1}) {
    SCOPED_TRACE(itermax);
    // run() moves the heights in net_ itself, so each round needs a fresh network.
    net_ = test_network();
    run_->itermax = itermax;
    const solution_setup setup = build_levelling(false, 1, 0.1);
    simplex_solution solver(setup);
    feedback_.expectDecision(0, balance_question);
    // The listing in run_ grows from round to round; only the text written after this point
    // belongs to the present one.
    const std::size_t before = listing_text(*run_).size();
    const int result = solver.run();
    for (int p = 1; p < 5; ++p) EXPECT_NEAR(true_heights[p], net_.point(p).xpt[2], 1e-9);
    const std::string listing = listing_text(*run_).substr(before);
    // The least-squares start passes come first, at most itermax + 1 of
    // them, and are not counted: the second finds nothing left to move.
    EXPECT_NE(std::string::npos, listing.find("\nLeast-squares start pass 0: largest correction "))
        << listing;
    // Comparing two truth values checks both ways: start pass 1 must appear with itermax 1 and
    // must be absent with itermax 0.
    EXPECT_EQ(itermax == 1, listing.find("\nLeast-squares start pass 1: largest correction "
                                         "0.0000000\n") != std::string::npos)
        << listing;
    if (itermax == 0) {
      // The heights are already right after pass 0, as checked above, but no pass is left to show
      // that nothing moves any more, so the run still counts as not converged.
      EXPECT_EQ(-4, result);
      EXPECT_NE(std::string::npos, listing.find("\nNo convergence after 0 iterations\n"));
    } else {
      EXPECT_EQ(0, result);
      EXPECT_NE(std::string::npos, listing.find("Simplex pass 1: 0 pivots from the last basis"))
          << listing;
      // Passes 0 and 1 make the two iterations; the start passes are left out of the count.
      EXPECT_NE(std::string::npos, listing.find("\n\nFinal results after 2 iterations\n\n"));
      EXPECT_TRUE(feedback_.saw("The solution has converged"));
    }
  }
}

TEST_F(SimplexSolver, FreeNetworkMeetsItsDatumAndFindsTheSameBlunder) {
  const solution_setup setup = build_levelling(true, 6, 0.1);
  simplex_probe solver(setup);
  ASSERT_EQ(0, adjust(solver, setup));
  for (int k = 0; k < line_count; ++k) {
    EXPECT_NEAR(k == 6 ? 0.1 : 0.0, setup.difh[k].res, 1e-9) << "line " << k;
  }
  // The corrections keep the mean height; the differences are the true ones.
  double sum = 0.0;
  for (int p = 0; p < 5; ++p) sum += solver.corrections()[p];
  EXPECT_NEAR(0.0, sum, 1e-9);
  // The offsets sum to 0.4 m, so keeping the mean leaves all five heights 0.08 m above the true
  // ones. Only differences from P0 can be compared with the truth.
  for (int p = 1; p < 5; ++p) {
    EXPECT_NEAR(true_heights[p] - true_heights[0],
                corrected_height(solver, p) - corrected_height(solver, 0), 1e-9);
  }
}

TEST_F(SimplexSolver, PlaneNetworkWithOrientationsIsolatesABlunderedDistance) {
  // Rows formed at the truth: only the blunder can carry a residual.
  solution_setup setup = build_network(net_, *run_, test_shape::plane, false);
  // The value is changed after the network is built and no coordinate is offset, so every other
  // observation agrees with the approximate coordinates.
  setup.dist[3].val += 0.01;
  simplex_probe solver(setup);
  ASSERT_EQ(0, adjust(solver, setup));
  for (double correction : solver.corrections()) EXPECT_NEAR(0.0, correction, 1e-9);
  for (int k = 0; k < setup.ndist; ++k) {
    EXPECT_NEAR(k == 3 ? 0.01 : 0.0, setup.dist[k].res, 1e-9) << "distance " << k;
  }
  // The blunder must not leak into the directions, although they share the unknown coordinates
  // with the distances.
  for (int k = 0; k < setup.ndir1; ++k) EXPECT_NEAR(0.0, setup.dir1[k].res, 1e-12) << k;
}

TEST_F(SimplexSolver, DebugRunListsTheObservationsUnknownsAndPass) {
  run_->debug = 1;
  const solution_setup setup = build_levelling(true, 1, 0.1);
  simplex_probe solver(setup);
  ASSERT_EQ(0, adjust(solver, setup));
  const std::string listing = listing_text(*run_);
  // Coordinates are listed from 1, so the height, index 2 in the code, appears as coordinate 3.
  for (const char* section : {"height differences\n", "Table of Simplex unknowns",
                              "P1 coordinate 3", "Simplex pass 0: "}) {
    EXPECT_NE(std::string::npos, listing.find(section)) << section;
  }
}

TEST_F(SimplexSolver, RowsBeyondTheObservationsWidenTheTableau) {
  solution_setup setup = build_levelling(false);
  // A weighted height (status 3) adds a row of its own to the pass.
  engine_point& weighted = net_.point(4);
  weighted.defdatum[2] = -1;
  weighted.sxpt[2] = 0.01;
  // The given height is the true 1.8 while the approximate one stands at 1.7. The added row thus
  // agrees with the nine lines, and all heights can still come out true.
  weighted.x0[2] = true_heights[4];
  setup.nweighted = 1;
  simplex_probe solver(setup);
  // The steps of adjust() are written out here because norm_weight has to add its row between the
  // observation rows and resolution.
  feedback_.expectDecision(0, balance_question);
  solver.banner();
  ASSERT_EQ(0, solver.prepare());
  solver.without_start();
  solver.init_normal();
  form_geodetic_rows(solver, setup);
  solver.norm_weight();
  ASSERT_EQ(0, solver.resolution());
  for (int p = 1; p < 5; ++p) EXPECT_NEAR(true_heights[p], corrected_height(solver, p), 1e-9);
}

TEST_F(SimplexSolver, MissingObservationRowRefusesTheRun) {
  run_->dim = 2;
  const int s = net_.add_station("S", 0, 0, 0);
  const int a = net_.add_target("A", 0, 0, 5);  // straight above: no horizontal direction
  const int b = net_.add_target("B", 10, 0, 0);
  net_.free_coordinates(b, {0, 1});
  net_.observe(test_network::horizontal, s, a, 0.0, 1e-5);
  // This distance and the direction to B would be enough for B's two coordinates, so the refusal
  // comes from the missing row to A and not from a lack of observations.
  net_.observe(test_network::distance, s, b, 10.0, 0.001);
  net_.observe(test_network::horizontal, s, b, 0.0, 1e-5);
  const solution_setup setup = net_.setup(*run_);
  (void)a;
  simplex_probe solver(setup);
  EXPECT_EQ(simplex_solution::rows_missing, adjust(solver, setup));
  EXPECT_NE(std::string::npos,
            listing_text(*run_).find("the L1 adjustment needs every observation"));
}

TEST_F(SimplexSolver, NoToBalancingLeavesTheWeightsAndYesBalancesASymmetricLoopAtOnce) {
  for (bool balance : {false, true}) {
    net_ = test_network();
    run_->dim = 1;
    // A closed loop of three equal lines: every redundancy number is 1/3.
    for (int p = 0; p < 3; ++p) {
      net_.add_target("Q" + std::to_string(p), 0, 0, true_heights[p]);
      if (p > 0) net_.free_coordinates(p, {2});
    }
    for (int p = 0; p < 3; ++p) {
      // The third line runs from Q2 back to Q0 and closes the loop. Three lines for two unknown
      // heights leave a redundancy of 1, shared equally as 1/3 each.
      net_.observe(test_network::height_difference, p, (p + 1) % 3, 0, 0.002);
    }
    const solution_setup setup = net_.setup(*run_);
    close_observations(setup);
    simplex_probe solver(setup);
    feedback_.expectDecision(balance ? 1 : 0, balance_question);
    solver.banner();
    ASSERT_EQ(0, solver.prepare());
    for (int k = 0; k < 3; ++k) {
      // A sigma of 0.002 gives the weight 1 / 0.002 = 500.
      EXPECT_DOUBLE_EQ(500.0, solver.initial_weights()[k]);
      // Without balancing the tolerance is 0, so the weights must be exactly the initial ones;
      // balancing computes them anew and may differ by rounding.
      EXPECT_NEAR(500.0, solver.weights()[k], balance ? 1e-9 : 0.0) << "balance " << balance;
    }
  }
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("After 0 iterations:\n"));
  EXPECT_NE(std::string::npos, listing.find(" r[  0] =   0.333333   newpd ="));
}

TEST_F(SimplexSolver, BalancingRefusesNetworksWithoutRedundancyNumbers) {
  const struct {
    const char* name;
    bool free;
    // Four lines against the four unknown heights P1 to P4 leave 4 - 4 = 0 redundancy.
    int lines;
    double type_sigma;  // of height differences, 0 as set up; infinite weights are none
    const char* message;
  } cases[] = {
      {"free network", true, line_count, 0.0, "a free network has no redundancy numbers"},
      {"no redundancy", false, 4, 0.0, "leave no redundancy"},
      {"infinite weights", false, line_count, HUGE_VAL, "or weight is not a number"},
  };
  for (const auto& c : cases) {
    net_ = test_network();
    solution_setup setup = build_levelling(c.free);
    // Lowering the count is enough to hide the later lines from the solver.
    setup.ndifh = c.lines;
    if (c.type_sigma != 0.0) setup.sigma_difh = c.type_sigma;
    simplex_probe solver(setup);
    // The answer must be yes: with no, prepare accepts a free network, as the free network test
    // above shows.
    feedback_.expectDecision(1, balance_question);
    solver.banner();
    EXPECT_EQ(-1, solver.prepare()) << c.name;
    EXPECT_NE(std::string::npos, listing_text(*run_).find(c.message)) << c.name;
  }
}

TEST_F(SimplexSolver, CalibrationLeavesARunWithLumpsAndTheUnknownsBehindItMoveDown) {
  run_->dim = 3;
  run_->debug = 1;
  const int s0 = net_.add_station("S0", 0, 0, 0);
  const int s1 = net_.add_station("S1", 10, 0, 0);
  net_.free_coordinates(net_.add_target("T", 5, 5, 0), {0, 1, 2});
  net_.free_rotation(s0, 2);   // other unknown 0
  net_.free_calibration(s0);   // 1 and 2, shared by both stations
  net_.free_rotation(s1, 2);   // 3
  // The second station is given the numbers of the first one's calibration unknowns, so two
  // stations refer to the same pair.
  net_.point(s1).n1[3] = 1;
  net_.point(s1).n1[4] = 2;
  const double params[7] = {0, 0, 0, 0, 0, 0, 1};
  net_.add_lump(7, 0, 1, 2, params);  // 4 .. 10
  const solution_setup setup = net_.setup(*run_);
  simplex_probe solver(setup);
  feedback_.expectDecision(0, balance_question);
  solver.banner();
  ASSERT_EQ(0, solver.prepare());
  // T has 3 coordinates and there are 11 other unknowns, 0 to 10. The shared pair is taken away
  // once and not once for each station: 3 + 11 - 2 = 12.
  EXPECT_EQ(3 + 9, solver.unknowns());
  EXPECT_EQ(0, net_.point(s0).n1[2]);
  // Unknowns 1 and 2 are gone from below it, so the rotation moves from 3 to 1, while the one of
  // S0, numbered before them, stays at 0.
  EXPECT_EQ(1, net_.point(s1).n1[2]);
  for (int s : {s0, s1}) {
    EXPECT_EQ(-1, net_.point(s).n1[3]);
    EXPECT_EQ(-1, net_.point(s).n1[4]);
  }
  // The first lump unknown moves down by the same two, from 4 to 2.
  EXPECT_EQ(2, setup.lumps[0].iunk[0]);
  EXPECT_NE(std::string::npos,
            listing_text(*run_).find("prepare: take away 2 nuisance parameters\n"));
}

}  // namespace
}  // namespace engine_test
