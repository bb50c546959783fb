#pragma once

// A symmetric positive definite sparse matrix factorised as L L^T by CHOLMOD,
// without reordering: the caller's numbering is the elimination order.
// CHOLMOD chooses between its supernodal method (dense blocks through the
// BLAS), where the factor has enough work per entry, and its simplicial one
// (a supernode per column), where many small blocks would cost more than
// they save. The matrix is
// read as the upper triangle by columns (rows ascending), which the caller
// keeps and may change in value between factorisations.

#include <cholmod.h>

#include <cstddef>
#include <vector>

#include "vorn/supernodal_blocks.h"

class supernodal_cholesky {
public:
  // `wide`: columns are merged into supernodes four times as widely as
  // CHOLMOD does by default, trading explicit zeros in the factor for fewer,
  // larger blocks. That pays for a pattern factorised many times over, where
  // the fixed cost of each block and each update between two (CHOLMOD enters
  // OpenMP regions there, each a system call, and calls the BLAS) outweighs
  // the zeros.
  explicit supernodal_cholesky(bool wide = false);
  ~supernodal_cholesky();
  supernodal_cholesky(const supernodal_cholesky&) = delete;
  supernodal_cholesky& operator=(const supernodal_cholesky&) = delete;

  // A postorder of the elimination tree of the pattern: postorder[k] is the
  // column to put k-th. Supernodes are only found whole in such an order.
  // Throws std::bad_alloc when memory is short.
  std::vector<int> postorder(int n, const int* start, const int* rows);
  // The symbolic factorisation of the pattern; the pattern must stay as it
  // is. Throws std::bad_alloc when memory is short.
  void analyse(int n, const int* start, const int* rows);
  // Bytes of the factor's values and row indices once factorised.
  std::size_t factor_bytes() const;
  // Factorises the analysed pattern with these values. Returns true, or false
  // when the matrix is not positive definite. Throws std::bad_alloc when
  // memory is short.
  bool factorise(const double* values);
  // The squares of L's diagonal: D of the same matrix's L D L^T.
  void pivots(double* d) const;
  // The first column the last factorisation could not take, or size().
  int failed_column() const;
  // X = A^-1 X, or L^-1 X with `lower_only`, for `columns` dense columns of
  // size() values each, in place. Throws std::bad_alloc when memory is short.
  void solve(double* x, int columns, bool lower_only = false) const;

  // The factor as it is stored, in supernodes of one column when
  // simplicial; empty before the first factorisation.
  supernodal_blocks blocks() const;
  // Calls column(j, rows, values, count) for every column j of L in order:
  // its `count` rows (ascending, the diagonal first) and values.
  template <class Column>
  void for_each_column(Column column) const;

  int size() const { return n_; }

private:
  cholmod_sparse view(const double* values) const;

  int n_ = 0;
  const int* start_ = nullptr;
  const int* rows_ = nullptr;
  mutable cholmod_common common_;
  cholmod_factor* factor_ = nullptr;
  std::vector<int> each_column_;  // 0 .. n: the first column of one-column supernodes
};

template <class Column>
void supernodal_cholesky::for_each_column(Column column) const {
  const supernodal_blocks b = blocks();
  for (std::size_t node = 0; node < b.count; ++node) {
    const int rows = b.height(node);
    for (int k = 0; k < b.columns(node); ++k)
      column(b.first[node] + k, b.rows + b.row_start[node] + k,
             b.values + b.value_start[node] + static_cast<std::ptrdiff_t>(k) * rows + k, rows - k);
  }
}
