#pragma once

// Least squares with the normal equations in one full square matrix, solved and
// inverted together by Gauss-Jordan elimination with full pivoting. A free
// network is fixed by bordering the matrix with the datum conditions (one
// Lagrange multiplier each, a zero diagonal block that the full pivoting
// handles), so after `prepare` every user of `total` sees the bordered size.

#include <cstdio>
#include <vector>

#include "vorn/solution.h"

// Solves matrix * x = rhs and inverts the matrix (n x n, row-major, read only)
// in one elimination with full pivoting. On success `rhs` is transformed into
// the solution, which is also copied to `solution` (n doubles), the inverse is
// in `inverse` (n * n doubles) and the result is 0. A matrix that is singular
// (no usable pivot left: zero, not finite, or below 1e-14 of the largest
// element) gives gauss_jordan_singular; memory short for the work arrays gives
// gauss_jordan_no_memory. Either failure writes its line to `listing` (may be
// null) and leaves `solution` untouched.
constexpr int gauss_jordan_singular = -1;
constexpr int gauss_jordan_no_memory = -20;
int gauss_jordan(const double* matrix, double* rhs, int n, double* solution, double* inverse,
                 std::FILE* listing);

class jordan_solution : public solution {
public:
  explicit jordan_solution(const solution_setup& setup);

protected:
  // Releases the normal matrix and the work arrays.
  void finish() override;
  // "Gauss Jordan solution" banner.
  void banner() override;
  // Dump of the matrix (non-zero elements of the lower triangle) and the
  // right-hand side by block.
  void debugnormal() override;
  // Observation listing (debug), datum centroid, `total` += `ndatum`, and the
  // arrays; 0, or -1 with a listing line when memory is short.
  int prepare() override;
  // Zeroes the equations, adds the imported connection weights and writes the
  // datum border.
  void init_normal() override;
  // Eliminates; 0, or the gauss_jordan failure code (the corrections of the
  // previous pass are then not reused: `delta` is cleared).
  int resolution() override;
  void add_row(int ncoef, int nother_coef, double l) override;
  // The inverse of the last `resolution`; for error propagation (no pass) the
  // equations are formed once at the approximate values and eliminated.
  int inverse_normal() override;

  // Element (i, j) of the normal matrix.
  double& N(int i, int j) { return normal[static_cast<std::size_t>(i) * total + j]; }

  // The normal matrix, bordered by the datum conditions: total x total once
  // prepared.
  large_array<double> normal;

private:
  int eliminate();
  void add_connection_weights();
};
