#pragma once

// A symmetric matrix stored as its lower profile: for each row the elements
// from its first coupled column to the diagonal, packed row after row. It is
// factorised in place by a root-free Cholesky (L D L^T) in row order, which
// keeps the profile: fill-in never reaches left of a row's first column.

#include <cstddef>
#include <vector>

#include "vorn/large_array.h"

class thread_pool;

class profile_matrix {
public:
  // Sizes the matrix for first.size() rows, row r starting at column
  // first[r] (0 <= first[r] <= r), all elements 0. Throws std::bad_alloc
  // when memory is short.
  void shape(const std::vector<int>& first);
  // Releases the storage.
  void release();

  int size() const { return static_cast<int>(first_.size()); }
  int first(int row) const { return first_[row]; }
  std::size_t stored() const { return address_.empty() ? 0 : address_.back(); }
  // Address of the first stored element of each row, then the element count.
  const std::vector<std::size_t>& addresses() const { return address_; }
  double at_address(std::size_t address) const { return values_[address]; }

  // Sets every element to 0.
  void zero();
  // Element (row, column) of the symmetric matrix; 0 outside the profile.
  double get(int row, int column) const;
  // Adds to / sets element (row, column), either triangle. An element outside
  // the profile is refused (false) unless the value is 0, so nothing is ever
  // written outside the storage.
  bool add(int row, int column, double value);
  bool set(int row, int column, double value);

  // Tolerance of the pivot test, from the largest first stored element of a
  // row: 1e-18 below 1, 1e-17 below 10, 1e-16 below 100, 1e-15 below 1000,
  // else 1e-14.
  double pivot_tolerance() const;
  // Factorises the matrix and solves it for the n x m row-major right-hand
  // sides `rhs` in place (m 1: one vector). `pivot` receives the pivots (n
  // doubles). Returns 0, or row + 1 of the first pivot whose size is below
  // the tolerance; the matrix is then partly factorised and `rhs` unchanged.
  // Rows are factorised and columns solved on up to engine_threads() threads;
  // every element gets the bits it gets on one thread. Throws std::bad_alloc
  // when memory for its work runs out.
  int factor_solve(double* rhs, int m, std::vector<double>& pivot);
  // Factorises the matrix and writes its inverse, n x n row-major, to
  // `inverse`, whose earlier contents are not read: the bits factor_solve
  // gives for the unit columns. Returns as factor_solve; after a failure
  // `inverse` holds nothing of use.
  int factor_invert(double* inverse, std::vector<double>& pivot);
  // Symmetric interchange of rows and columns i and j (i < j); -1 when i >= j
  // or when a moved non-zero element would fall outside the profile (the
  // matrix is then unchanged).
  int exchange(int i, int j);

  // Bits of a row's zero_terms_.
  static constexpr unsigned char zero_g = 1, zero_l = 2;

private:
  // factor_solve, or factor_invert with the unit columns in x.
  int factor_then_solve(double* x, int m, bool unit_columns, std::vector<double>& pivot);
  // The factorisation alone, on the pool's threads: 0, or row + 1 of the
  // first small pivot.
  int factor(std::vector<double>& pivot, thread_pool& pool);
  // Forward and back substitution of w columns of right-hand sides, row r at
  // x + r * stride.
  void solve_columns(double* x, std::size_t stride, int w, const std::vector<double>& pivot) const;

  std::size_t address(int row, int column) const {
    return address_[row] + static_cast<std::size_t>(column - first_[row]);
  }

  std::vector<int> first_;
  std::vector<std::size_t> address_;  // size() + 1 entries
  // The elements; once factorised, g_rc = l_rc d_c below the diagonal,
  // exactly as the elimination formed them (l_rc d_c recomputed would round
  // differently), and 1/d_r on it. The substitutions and later rows take
  // l_rc = g_rc (1/d_c), the product the elimination itself forms.
  large_array<double> values_;
  std::vector<double> reciprocal_;  // 1/d_r of the last factorisation
  bool finite_factor_ = true;       // every g_rc finite
  // Per row of the last factorisation, whether some g_rc or some l_rc is 0:
  // rows without one need no test for terms to leave out.
  std::vector<unsigned char> zero_terms_;
};
