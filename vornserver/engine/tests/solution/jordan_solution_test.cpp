// The Gauss-Jordan solver: elimination, bordered free networks, singular systems.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "solver_test_support.h"
#include "vorn/jordan_solution.h"

namespace engine_test {
namespace {

// Drives the solver one operation at a time.
class jordan_probe : public jordan_solution {
public:
  using jordan_solution::jordan_solution;
  using jordan_solution::finish;
  using jordan_solution::init_normal;
  using jordan_solution::delta;
  using jordan_solution::N;
  using jordan_solution::norm_difh;
  using jordan_solution::norm_dir1;
  using jordan_solution::norm_dir2;
  using jordan_solution::norm_dist;
  using jordan_solution::prepare;
  using jordan_solution::resolution;

  // Counts the border rows of a free network too, so it equals the number of coordinate unknowns
  // only when no datum condition is set.
  int size() const { return total; }
  const std::vector<double>& corrections() const { return delta; }
  // Stored row by row with size() entries to a row; element (k, j) is at k * size() + j.
  const large_array<double>& inverted() const { return inverse; }
};

// Judges each result by multiplying back: A x must give b and A inv must give the identity, so no
// solutions need to be stored with the cases. Both products use c.A, which is const and reaches
// the solver through a const pointer.
TEST(GaussJordan, SolvesAndInvertsWithFullPivoting) {
  const struct {
    const char* name;
    std::vector<double> A;
    std::vector<double> b;
  } cases[] = {
      {"symmetric", {4, 1, 2, 1, 3, 0, 2, 0, 5}, {1, 2, 3}},
      // A zero diagonal, as a bordered normal matrix has, needs full pivoting.
      {"zero diagonal", {0, 1, 0, 1, 0, 2, 0, 2, 1}, {3, -1, 4}},
      {"scaled rows", {1e6, 2e3, 0, 2e3, 5, 1e-3, 0, 1e-3, 2e-6}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    const int n = static_cast<int>(c.b.size());
    // The cases are const while the solver gets a mutable right-hand side, so each case hands over
    // a copy and c.b stays available for the check.
    std::vector<double> rhs = c.b, x(n), inv(n * n);
    ASSERT_EQ(0, gauss_jordan(c.A.data(), rhs.data(), n, x.data(), inv.data(), nullptr))
        << c.name;
    for (int i = 0; i < n; ++i) {
      double ax = 0.0;
      for (int j = 0; j < n; ++j) ax += c.A[i * n + j] * x[j];
      // The relative part of the tolerance follows the size of the right-hand side; the absolute
      // part keeps it above zero should an entry of b be zero.
      EXPECT_NEAR(c.b[i], ax, 1e-9 * std::fabs(c.b[i]) + 1e-12) << c.name << " row " << i;
      for (int j = 0; j < n; ++j) {
        double ai = 0.0;
        for (int k = 0; k < n; ++k) ai += c.A[i * n + k] * inv[k * n + j];
        EXPECT_NEAR(i == j ? 1.0 : 0.0, ai, 1e-9) << c.name << " (" << i << ", " << j << ")";
      }
    }
  }
}

// Each matrix must be refused with the singular code, including the one holding a NaN. In the
// rounding case 1 + 1e-17 is already exactly 1 in double precision, so the matrix is all ones and
// has rank 1.
TEST(GaussJordan, RefusesSingularAndNonFiniteMatrices) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::vector<double> A;
  } cases[] = {
      {"zero row", {1, 0, 0, 0, 0, 0, 0, 0, 2}},
      {"dependent rows", {1, 2, 3, 2, 4, 6, 1, 1, 1}},
      {"rank deficient in rounding", {1, 1, 1, 1 + 1e-17, 1, 1, 1, 1, 1}},
      {"not a number", {1, 0, 0, 0, nan, 0, 0, 0, 1}},
  };
  for (const auto& c : cases) {
    // The 7s mark x as unwritten: a refused solve must return before it stores a solution.
    std::vector<double> rhs{1, 1, 1}, x{7, 7, 7}, inv(9);
    EXPECT_EQ(gauss_jordan_singular,
              gauss_jordan(c.A.data(), rhs.data(), 3, x.data(), inv.data(), nullptr))
        << c.name;
    EXPECT_EQ(7.0, x[0]) << c.name << ": the solution is left untouched";
  }
}

class JordanSolver : public SolutionTest {
protected:
  // Brings a solver to the point where its normal matrix is filled but not yet solved. The caller
  // runs resolution() itself, so that it can first look at N or plant old corrections.
  std::unique_ptr<jordan_probe> solve_one_pass(const solution_setup& setup) {
    auto solver = std::make_unique<jordan_probe>(setup);
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
    // stand in a function that returns the solver.
    EXPECT_EQ(0, solver->prepare());
    solver->init_normal();
    form_geodetic_rows(*solver, setup);
    return solver;
  }
};

TEST_F(JordanSolver, FixedNetworkSolvesTheNormalEquationsOfItsRows) {
  const solution_setup setup = build_network(net_, *run_, test_shape::plane, false);
  displace(net_, 5);
  // Formed after the displacement, as the solver's rows are, so that both are linearised at the
  // same coordinates; otherwise N and the right-hand side would not be comparable.
  const dense_system system = normal_equations(setup);
  auto solver = solve_one_pass(setup);
  ASSERT_EQ(system.n, solver->size()) << "no datum conditions, no border";
  for (int i = 0; i < system.n; ++i) {
    for (int j = 0; j < system.n; ++j) {
      EXPECT_NEAR(system.at(i, j), solver->N(i, j), 1e-9 * std::fabs(system.at(i, j)) + 1e-9);
    }
  }
  ASSERT_EQ(0, solver->resolution());
  const std::vector<double>& x = solver->corrections();
  // Q is indexed below with system.n as its row length, which holds only because the size check
  // above has ruled out border rows.
  const auto& Q = solver->inverted();
  for (int i = 0; i < system.n; ++i) {
    double nx = 0.0;
    for (int j = 0; j < system.n; ++j) nx += system.at(i, j) * x[j];
    EXPECT_NEAR(system.t[i], nx, 1e-6 * (std::fabs(system.t[i]) + 1.0)) << "row " << i;
    for (int j = 0; j < system.n; ++j) {
      double nq = 0.0;
      for (int k = 0; k < system.n; ++k) nq += system.at(i, k) * Q[k * system.n + j];
      EXPECT_NEAR(i == j ? 1.0 : 0.0, nq, 1e-8) << "(" << i << ", " << j << ")";
    }
  }
  // The pass brings the displaced targets back to the truth (to first order).
  const double truth[3][2] = {{50, 80}, {30, -60}, {130, 70}};
  // Points 0 and 1 are the stations; the targets start at 2, hence truth[p - 2].
  for (int p = 2; p < 5; ++p) {
    for (int axis = 0; axis < 2; ++axis) {
      const engine_point& point = net_.point(p);
      // n0 gives the place of a coordinate in the correction vector. The correction is added here
      // because resolution() only computes it and leaves xpt as it was.
      EXPECT_NEAR(truth[p - 2][axis], point.xpt[axis] + x[point.n0[axis]], 1e-3);
    }
  }
}

TEST_F(JordanSolver, FreeNetworkKeepsTheCentroidAndOrientationOfItsPoints) {
  const solution_setup setup = build_network(net_, *run_, test_shape::plane, true);
  displace(net_, 5);
  const dense_system system = normal_equations(setup);
  auto solver = solve_one_pass(setup);
  // A free plane network has three border rows: two for the shifts and one for the turn.
  ASSERT_EQ(system.n + 3, solver->size());
  ASSERT_EQ(0, solver->resolution());
  const std::vector<double>& x = solver->corrections();

  // The corrections satisfy the unbordered normal equations (the datum
  // conditions span their null space, so the multipliers vanish) ...
  for (int i = 0; i < system.n; ++i) {
    // Sums over the coordinate unknowns only; the entries of x from system.n on are the
    // multipliers, checked separately below.
    double nx = 0.0;
    for (int j = 0; j < system.n; ++j) nx += system.at(i, j) * x[j];
    EXPECT_NEAR(system.t[i], nx, 1e-6 * (std::fabs(system.t[i]) + 1.0)) << "row " << i;
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(0.0, x[system.n + k], 1e-6) << "multiplier " << k;
  // ... and neither shift nor turn the points about their centroid.
  double cx = 0, cy = 0;
  // The centroid is taken at the displaced coordinates, where the datum conditions were formed.
  for (int p = 0; p < 5; ++p) {
    cx += net_.point(p).xpt[0] / 5;
    cy += net_.point(p).xpt[1] / 5;
  }
  double sx = 0, sy = 0, turn = 0;
  for (int p = 0; p < 5; ++p) {
    const engine_point& point = net_.point(p);
    const double dx = x[point.n0[0]], dy = x[point.n0[1]];
    sx += dx;
    sy += dy;
    // The cross product of a point's offset from the centroid with its correction. A point 10 to
    // the right of the centroid that moves up by 0.002 adds 0.02, and a common rotation would make
    // the terms add up instead of cancelling.
    turn += (point.xpt[0] - cx) * dy - (point.xpt[1] - cy) * dx;
  }
  EXPECT_NEAR(0.0, sx, 1e-9);
  EXPECT_NEAR(0.0, sy, 1e-9);
  EXPECT_NEAR(0.0, turn, 1e-7);
}

TEST_F(JordanSolver, SingularSystemsFailTheResolutionWithALine) {
  const struct {
    const char* name;
    bool unobserved_point;  // added to the fixed network; else the network is free
  } cases[] = {
      {"a point without observations", true},
      {"a free network without datum conditions", false},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty network, so the points of the first do not carry over into
    // the second.
    net_ = test_network();
    solution_setup setup = build_network(net_, *run_, test_shape::plane, !c.unobserved_point);
    setup.ndatum = 0;
    if (c.unobserved_point) {
      const int lone = net_.add_target("LONE", 10, 10, 0);
      net_.free_coordinates(lone, {0, 1});
      // The setup is made again because the first one was built before LONE and its two unknowns
      // existed.
      setup = net_.setup(*run_);
      close_observations(setup);
    }
    auto solver = solve_one_pass(setup);
    // As if an earlier pass had left its corrections.
    std::fill(solver->delta.begin(), solver->delta.end(), 0.5);
    EXPECT_EQ(gauss_jordan_singular, solver->resolution()) << c.name;
    for (double correction : solver->corrections()) {
      ASSERT_EQ(0.0, correction) << c.name << ": no stale corrections are left to apply";
    }
  }
  EXPECT_NE(std::string::npos, listing_text(*run_).find("gauss_jordan: singular normal matrix"));
}

TEST_F(JordanSolver, SingularSystemStopsTheRunBeforeAnyCorrection) {
  solution_setup setup = build_network(net_, *run_, test_shape::plane, false);
  const int lone = net_.add_target("LONE", 10, 10, 0);
  net_.free_coordinates(lone, {0, 1});
  setup = net_.setup(*run_);
  close_observations(setup);
  displace(net_, 5);
  // Read after the displacement, when the observations call for a correction of this target. An
  // exactly equal value afterwards therefore means that none was applied.
  const double before = net_.point(2).xpt[0];
  jordan_solution solver(setup);
  EXPECT_EQ(-3, solver.run());
  EXPECT_EQ(before, net_.point(2).xpt[0]);
  const std::string listing = listing_text(*run_);
  EXPECT_NE(std::string::npos, listing.find("\n\nGauss Jordan solution\nVersion 0.0\n"));
  EXPECT_NE(std::string::npos, listing.find("\nProgram stops in resolution\n"));
}

TEST_F(JordanSolver, RunConvergesAndDumpsTheNormalMatrixAtDebugNine) {
  run_->debug = 9;
  run_->itermax = 10;
  const solution_setup setup = build_network(net_, *run_, test_shape::plane, true);
  displace(net_, 5);
  jordan_solution solver(setup);
  ASSERT_EQ(0, solver.run());
  const std::string listing = listing_text(*run_);
  for (const char* section : {"directions\n", "start debugnormal...\ntype 1\nline 0   delta",
                              "type 3\n", "\nRHS to check\nfirst RHS     #  0 =",
                              "datum RHS     #  2 =", "end debugnormal!\n",
                              "Final results after"}) {
    EXPECT_NE(std::string::npos, listing.find(section)) << section;
  }
}

TEST_F(JordanSolver, FreeLevellingBordersEveryHeightWithOne) {
  run_->dim = 1;
  const double heights[4] = {0.0, 1.2, 2.5, 0.7};
  for (int p = 0; p < 4; ++p) {
    net_.add_target("P" + std::to_string(p), 0, 0, heights[p]);
    net_.free_coordinates(p, {2});
  }
  // The four differences close a ring, the last one running from P3 back to P0, and the next line
  // adds a diagonal. They fix the heights only relative to each other, which leaves one common
  // shift for the single datum condition.
  for (int p = 0; p < 4; ++p) net_.observe(test_network::height_difference, p, (p + 1) % 4, 0, 0.001);
  net_.observe(test_network::height_difference, 0, 2, 0, 0.001);
  solution_setup setup = net_.setup(*run_);
  setup.ndatum = 1;
  // Must come before P1 is raised: the differences were entered as 0 and have to match the
  // original heights for the 0.3 to show up as an error to correct.
  close_observations(setup);
  net_.point(1).xpt[2] += 0.3;
  auto solver = solve_one_pass(setup);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(1.0, solver->N(4, p));
    EXPECT_EQ(1.0, solver->N(p, 4));
  }
  // Row 4 is the border, after the four heights. Its zero diagonal is why the solver cannot simply
  // pivot down the diagonal in order.
  EXPECT_EQ(0.0, solver->N(4, 4));
  ASSERT_EQ(0, solver->resolution());
  double sum = 0.0;
  // Each point has one unknown and they are numbered in the order added, so p indexes the
  // corrections directly. With the sum held at zero, P1 gets -0.225 and the other three +0.075
  // each, a difference of -0.3.
  for (int p = 0; p < 4; ++p) sum += solver->corrections()[p];
  EXPECT_NEAR(0.0, sum, 1e-12);
  // Height differences are restored: P1 moves back by 0.3 relative to the others.
  EXPECT_NEAR(-0.3, solver->corrections()[1] - solver->corrections()[0], 1e-9);
}

}  // namespace
}  // namespace engine_test
