#pragma once

// A primal-dual interior-point method (Mehrotra's predictor and corrector) for
// the L1 programme of vorn/l1_program.h, which brings the simplex near its
// optimal vertex in a few dozen factorisations of a matrix shaped like the
// normal equations of least squares (A^T Theta A, bordered by the datum
// conditions), instead of the many thousands of pivots the simplex needs from
// scratch.
//
// It works on the programme with every observation row scaled by its weight:
// r_i = p_i (l_i - a_i dx) split into parts u_i - w_i >= 0, and the dual y_i
// in [-1, 1]. It starts from the least-squares solution, where both the
// primal and the dual are feasible.

#include <vector>

class l1_normal;
struct l1_problem;

struct l1_interior_point {
  std::vector<double> corrections;  // dx, one per unknown
  std::vector<double> dual;         // y_i / p_i, in [-1, 1]: +-1 where a residual is not 0
  std::vector<double> residuals;    // u_i - w_i: the weighted residuals, one per row
  int iterations = 0;
  bool converged = false;  // false: stopped early; the point is still interior
};

// With `normal` shaped for `problem`. Throws an allocation_failure naming the
// factorisation when memory is short. Never throws for numerical trouble: it
// stops at the last interior point it reached.
l1_interior_point l1_interior(const l1_problem& problem, l1_normal& normal);
