// The L1 programme's least-squares start against a dense solution of the
// same weighted problem, on programmes of different patterns solved one after
// the other, so that an analysis kept from one never serves another.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <vector>

#include "vorn/l1_program.h"

namespace {

// Height differences between unknowns a and b, x_b - x_a; a height of b
// itself where a is -1.
struct difference {
  int a, b;
  double misclosure, weight;
};

l1_problem levelling(int unknowns, const std::vector<difference>& rows, bool free) {
  l1_problem problem;
  problem.clear(unknowns);
  for (const difference& d : rows) {
    const int columns[2] = {d.b, d.a};
    const double values[2] = {1.0, -1.0};
    problem.rows.add(columns, values, d.a < 0 ? 1 : 2);
    problem.misclosure.push_back(d.misclosure);
    problem.weight.push_back(d.weight);
  }
  if (free) {
    // The mean height stays.
    std::vector<int> columns;
    std::vector<double> values(static_cast<std::size_t>(unknowns), 1.0);
    for (int k = 0; k < unknowns; ++k) columns.push_back(k);
    problem.conditions.add(columns.data(), values.data(), unknowns);
  }
  return problem;
}

// min sum p^2 (l - A x)^2 subject to D x = 0, from the dense bordered
// normal equations.
Eigen::VectorXd dense_least_squares(const l1_problem& problem) {
  const int n = problem.unknowns, d = problem.conditions.count();
  Eigen::MatrixXd system = Eigen::MatrixXd::Zero(n + d, n + d);
  Eigen::VectorXd right = Eigen::VectorXd::Zero(n + d);
  for (int r = 0; r < problem.rows.count(); ++r) {
    Eigen::VectorXd a = Eigen::VectorXd::Zero(n);
    for (int k = problem.rows.start[r]; k < problem.rows.start[r + 1]; ++k)
      a[problem.rows.column[k]] = problem.rows.value[k];
    const double p2 = problem.weight[r] * problem.weight[r];
    system.topLeftCorner(n, n) += p2 * a * a.transpose();
    right.head(n) += p2 * problem.misclosure[r] * a;
  }
  for (int c = 0; c < d; ++c)
    for (int k = problem.conditions.start[c]; k < problem.conditions.start[c + 1]; ++k)
      system(n + c, problem.conditions.column[k]) = system(problem.conditions.column[k], n + c) =
          problem.conditions.value[k];
  return system.fullPivLu().solve(right).head(n);
}

TEST(L1Program, LeastSquaresStartMatchesTheDenseSolutionFromPatternToPattern) {
  // A loop with a spur, held by a height of unknown 0; then a free network
  // of other rows over as many unknowns; then the first again.
  const l1_problem fixed = levelling(
      4, {{0, 1, 1.02, 1.0}, {1, 2, 0.48, 2.0}, {2, 0, -1.49, 1.0}, {2, 3, 0.7, 0.5},
          {-1, 0, 0.03, 10.0}},
      false);
  const l1_problem free = levelling(
      4, {{0, 2, 1.5, 1.0}, {1, 3, -0.2, 1.0}, {0, 1, 1.01, 3.0}, {2, 3, 0.31, 1.0}}, true);
  l1_program program;
  for (const l1_problem* problem : {&fixed, &free, &fixed}) {
    const std::vector<double> x = program.least_squares(*problem);
    const Eigen::VectorXd expected = dense_least_squares(*problem);
    ASSERT_EQ(4u, x.size());
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(expected[k], x[k], 1e-12) << k;
  }
}

TEST(L1Program, LeastSquaresStartIsEmptyWhereTheNormalMatrixIsSingular) {
  // Nothing holds the heights: a free network without its datum condition.
  const l1_problem loose = levelling(3, {{0, 1, 1.0, 1.0}, {1, 2, 2.0, 1.0}}, false);
  l1_program program;
  EXPECT_TRUE(program.least_squares(loose).empty());
}

}  // namespace
