#pragma once

// Symmetric matrices in packed storage: the lower triangle row by row, element
// (i, j) with j <= i (0-based) at i*(i+1)/2 + j.

// Packed position of (i, j), in either order.
long packed_index(int i, int j);

// Adds one equation to packed normal equations. `index` holds the m unknown
// numbers of the equation in ascending order; `row` holds w then the m
// coefficients e1..em: t[index k] += w*ek and norm(index k, index j) += ek*ej
// for j <= k.
void add_observation(int m, const int* index, const double* row, double* norm, double* t);

// Replaces the packed symmetric matrix `a` of order n by its inverse in place
// (root-free L*D*L^T factorisation). A pivot that vanishes (below 1e-12 of its
// diagonal element, or exactly zero) is neither divided by nor inverted: its
// row and column of the result stay without that pivot's contribution.
// Returns the number of such pivots: 0 for a regular matrix, the rank
// deficiency otherwise, so callers can tell a singular matrix from a regular one.
int invert_packed(double* a, int n);
