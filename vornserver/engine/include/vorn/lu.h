#pragma once

// LU decomposition of a small dense matrix (Crout's method with implicit,
// row-scaled partial pivoting) and the matching solution for one right-hand
// side. Used where the engine solves a few unknowns directly: the starting
// geometry of the approximate coordinates and the balancing of observations.

#include <cstdio>

// Decomposes the n x n matrix given by its row pointers in place; `pivots`
// (n ints) receives the row exchanges and `sign` +1 or -1 by their parity.
// Returns 0; -1 working memory short; -2 a row of zeros; -3 a zero pivot (the
// matrix is singular). Each failure writes its line to `listing` (may be null);
// after a failure the matrix content is undefined.
int ludcmp(double* const* rows, int n, int* pivots, double& sign, std::FILE* listing);

// Solves A x = b for a matrix decomposed by `ludcmp`; `b` (n doubles) is
// replaced by x.
void lu_solve(const double* const* rows, int n, const int* pivots, double* b);
