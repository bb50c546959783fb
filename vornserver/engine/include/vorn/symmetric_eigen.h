#pragma once

// Eigenvalues and eigenvectors of small real symmetric matrices.

// Cyclic Jacobi decomposition of the symmetric n x n matrix `a` (row-major,
// a[i * n + j]). Gives the eigenvalues in `d` (n) and the eigenvectors as the
// columns of `v` (row-major n x n, column j belongs to d[j]), and counts the
// plane rotations made in `rotations`. The elements above the diagonal of `a`
// are destroyed. Returns false when 50 sweeps did not reach a diagonal matrix;
// `d` and `v` then hold the values reached.
bool jacobi_eigen(int n, double* a, double* d, double* v, int& rotations);

// Orders the eigenvalues `d` (n) from largest to smallest and moves the
// columns of `v` (row-major n x n) with them; of equal values the later one
// comes first.
void sort_eigen(int n, double* d, double* v);
