/*
 * Builds the bordered normal matrix once as a pattern and then refills it with numbers for each
 * set of row weights. The constructor fixes the elimination order from which unknowns share a row
 * or a condition; factor then writes values into that shape, and solve uses the factors it leaves.
 * So a problem must pass fits before factor sees it, and factor must succeed before solve.
 * least_squares runs that sequence once with unit weights.
 */
#include "l1/l1_normal.h"

#include <cmath>
#include <cstddef>

#include "vorn/coupling_graph.h"
#include "vorn/datum_border.h"

namespace {

// The pattern alone: starts and columns, no values.
sparse_rows pattern_of(const sparse_rows& rows) {
  sparse_rows pattern;
  pattern.start = rows.start;
  pattern.column = rows.column;
  return pattern;
}

bool same_pattern(const sparse_rows& a, const sparse_rows& b) {
  return a.start == b.start && a.column == b.column;
}

}  // namespace

l1_normal::l1_normal(const l1_problem& problem)
    : rows_(pattern_of(problem.rows)),
      conditions_(pattern_of(problem.conditions)),
      unknowns_(problem.unknowns) {
  const int n = problem.unknowns;
  const sparse_rows& a = problem.rows;
  const sparse_rows& d = problem.conditions;
  coupling_graph couplings(n + d.count());
  std::vector<int> group;
  for (int r = 0; r < a.count(); ++r) {
    group.assign(a.column.begin() + a.start[r], a.column.begin() + a.start[r + 1]);
    // Unknowns sharing a row all couple, since the row's outer product fills every pair of them.
    couplings.add_group(group);
  }
  std::vector<datum_term> terms;
  std::vector<int> last;
  for (int c = 0; c < d.count(); ++c) {
    for (int k = d.start[c]; k < d.start[c + 1]; ++k) {
      couplings.couple(n + c, d.column[k]);
      terms.push_back({c, d.column[k], d.value[k]});
    }
    last.push_back(n + c);
  }
  // The border rows have no diagonal: they are eliminated after all but
  // one unknown of each condition.
  const std::vector<int> followers = independent_unknowns(terms, d.count(), n);
  last.insert(last.end(), followers.begin(), followers.end());
  // Factorised at every step of the interior point.
  matrix_.shape(couplings.adjacency(), last, sparse_ldlt::supernodes::wide);
}

bool l1_normal::fits(const l1_problem& problem) const {
  return problem.unknowns == unknowns_ && same_pattern(problem.rows, rows_) &&
         same_pattern(problem.conditions, conditions_);
}

bool l1_normal::factor(const l1_problem& problem, const std::vector<double>& theta) {
  const sparse_rows& a = problem.rows;
  const sparse_rows& d = problem.conditions;
  const int n = problem.unknowns;
  matrix_.zero();
  for (int r = 0; r < a.count(); ++r) {
    // The root is taken because the outer product squares f: with theta 4, weight 3 and value 2
    // the product is 12, and its square 144 is 4 * 9 * 4.
    const double f = (theta.empty() ? 1.0 : std::sqrt(theta[r])) * problem.weight[r];
    products_.clear();
    for (int k = a.start[r]; k < a.start[r + 1]; ++k) products_.push_back(f * a.value[k]);
    matrix_.add_outer(&a.column[a.start[r]], products_.data(),
                      static_cast<int>(products_.size()));
  }
  // Border row n + k lies below all unknowns, so each condition value is written once, unscaled by
  // theta or weight.
  for (int k = 0; k < d.count(); ++k)
    for (int e = d.start[k]; e < d.start[k + 1]; ++e) matrix_.set(n + k, d.column[e], d.value[e]);
  return matrix_.try_factor();
}

std::vector<double> least_squares(const l1_problem& problem, l1_normal& normal) {
  if (!normal.factor(problem, {})) return {};
  const sparse_rows& a = problem.rows;
  // The border's part stays 0, which makes the solution meet D x = 0.
  std::vector<double> x(static_cast<std::size_t>(problem.unknowns + problem.conditions.count()),
                        0.0);
  for (int r = 0; r < a.count(); ++r) {
    const double p = problem.weight[r];
    // The weight is squared to match the matrix, where f enters twice.
    const double l = p * p * problem.misclosure[r];
    for (int k = a.start[r]; k < a.start[r + 1]; ++k) x[a.column[k]] += l * a.value[k];
  }
  normal.solve(x);
  // Drops the border multipliers that solve leaves behind the unknowns.
  x.resize(static_cast<std::size_t>(problem.unknowns));
  return x;
}
