#pragma once

// The normal matrix of the L1 programme's rows, A^T Theta A with the rows
// scaled by their weights, bordered by the datum conditions, and the solves
// with it: what the interior-point method factorises at every step, and, with
// Theta = 1, the least-squares normal equations of the same rows.
//
// The fill-reducing order and the symbolic factorisation depend only on the
// pattern of the rows and conditions, which stays the same from pass to pass
// of an adjustment: one l1_normal serves every programme of that pattern.

#include <vector>

#include "vorn/l1_program.h"
#include "vorn/sparse_ldlt.h"

class l1_normal {
public:
  // Orders and analyses the pattern of `problem`. Throws an allocation_failure
  // naming the normal matrix or its factor when memory is short.
  explicit l1_normal(const l1_problem& problem);

  // Whether `problem` has the rows and conditions this matrix was shaped for.
  bool fits(const l1_problem& problem) const;

  // Forms and factorises the matrix of `problem` (of the pattern it fits)
  // with row weights theta, or 1 for every row when `theta` is empty; false
  // when a pivot fails.
  bool factor(const l1_problem& problem, const std::vector<double>& theta);
  // Solves in place with the last successful factorisation: the unknowns'
  // part, then the border's (problem.unknowns + conditions values).
  void solve(std::vector<double>& x) const { matrix_.solve(x.data()); }

private:
  sparse_rows rows_, conditions_;  // the pattern; values unused
  int unknowns_ = 0;
  sparse_ldlt matrix_;
  std::vector<double> products_;  // one row's scaled values
};

// The weighted least-squares corrections of `problem` (weights p^2, the datum
// conditions met), with `normal` shaped for it; empty when the normal matrix
// is singular.
std::vector<double> least_squares(const l1_problem& problem, l1_normal& normal);
