#pragma once

// A symmetric, possibly indefinite matrix on a fixed pattern of couplings,
// factorised as L D L^T without pivoting. The unknowns are renumbered inside:
// a fill-reducing order (METIS's nested dissection, postordered) for most of
// them, then a given list eliminated last in the given order, so that
// bordering rows with a zero diagonal, and the unknowns that must follow
// them, are met only once the rest is factorised. The leading block, positive definite, is factorised
// by CHOLMOD's Cholesky (supernodal where that pays); the few last unknowns by
// a dense Schur complement, as L D L^T in the given order while its pivots
// stand, else by rows interchanged (a border whose conditions the unknowns
// before it do not all carry). Every index of this interface is the caller's
// own numbering.

#include <Eigen/Core>
#include <Eigen/SparseCore>
#include <cstddef>
#include <memory>
#include <vector>

#include "vorn/supernodal_blocks.h"

class supernodal_cholesky;

class sparse_ldlt {
public:
  using sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  sparse_ldlt();
  ~sparse_ldlt();
  sparse_ldlt(sparse_ldlt&&) noexcept;
  sparse_ldlt& operator=(sparse_ldlt&&) noexcept;

  // How the leading block's factor is laid out in supernodes: as CHOLMOD
  // merges columns by default, or `wide` (see supernodal_cholesky), for a
  // matrix factorised many times over.
  enum class supernodes { standard, wide };

  // Sizes the matrix for couplings.size() unknowns: couplings[i] lists the
  // unknowns unknown i is coupled with (either direction; repeats and i itself
  // allowed). `last` unknowns are eliminated after all others, in that order.
  // All elements are 0. Throws std::bad_alloc when memory is short, an
  // allocation_failure naming the pattern or the factor with its size when
  // one of those does not fit.
  void shape(const std::vector<std::vector<int>>& couplings, const std::vector<int>& last,
             supernodes layout = supernodes::standard);
  // Releases the storage.
  void release();

  int size() const { return static_cast<int>(order_.size()); }
  // Elimination position of an unknown, and the unknown at a position.
  int position(int unknown) const { return position_[unknown]; }
  int unknown_at(int position) const { return order_[position]; }
  std::size_t stored() const { return static_cast<std::size_t>(upper_.nonZeros()); }

  void zero();
  // Element (row, column) of the symmetric matrix; 0 outside the pattern.
  double get(int row, int column) const;
  // Adds to / sets element (row, column), either triangle. An element outside
  // the pattern is refused (false) unless the value is 0.
  bool add(int row, int column, double value);
  bool set(int row, int column, double value);
  // Adds the outer product c c^T over `count` unknowns (repeats allowed), each
  // element once. False when an element of a non-zero product lies outside
  // the pattern; the others are added all the same.
  bool add_outer(const int* unknowns, const double* c, int count);
  // Calls visit(address, value) for the stored elements of `row` left of and
  // on the diagonal in the elimination order; addresses count from 0.
  template <class Visit>
  void for_each_stored(int row, Visit visit) const;

  // Tolerance of the pivot test, from the largest diagonal element: 1e-18
  // below 1, 1e-17 below 10, 1e-16 below 100, 1e-15 below 1000, else 1e-14.
  double pivot_tolerance() const;
  // Factorises. `pivot` receives d of every unknown the elimination reached
  // (of the trailing unknowns, U's diagonal when rows were interchanged).
  // Returns 0, or unknown + 1 of the first pivot in elimination order whose
  // size is below the tolerance (or not a number); a pivot of the leading
  // block must also be positive.
  // These throw an allocation_failure, named and sized, when their work
  // vectors do not fit.
  int factor(std::vector<double>& pivot);
  // Factorises as factor() does, without finding which pivot failed, which
  // takes a second, plain elimination of the whole matrix: whether it
  // succeeded.
  bool try_factor();
  // Solves with the last successful factorisation, x in place (size() values).
  void solve(double* x) const;
  // Solves for unit column `position` of the renumbered matrix; the result is
  // in elimination positions.
  Eigen::VectorXd solve_unit_at(int position) const;

  // The last successful factorisation, in elimination positions: the
  // leading() unknowns first, factorised as A = G G^T, then the trailing()
  // ones. With B the coupling of the two and S = C - B^T A^-1 B:
  int leading() const { return size() - trailing_; }
  int trailing() const { return trailing_; }
  // G as stored.
  supernodal_blocks blocks() const;
  // G^-1 B, leading() x trailing() by columns: the trailing rows of the whole
  // matrix's factor below the leading block. Throws std::bad_alloc when
  // memory is short.
  std::vector<double> coupling_factor() const;
  // S^-1, trailing() x trailing() by columns.
  std::vector<double> trailing_inverse() const;

private:
  // Address of element (row, column) of the upper triangle in positions, or
  // -1 outside the pattern.
  std::ptrdiff_t address(int row, int column) const;
  // Lays out the upper triangle in positions over the adjacency `start`,
  // `index` of the unknowns.
  void lay_out(const std::vector<int>& start, const std::vector<int>& index);
  // Builds the index by rows of the upper triangle's entries.
  void index_across();
  // Writes B's elements into b, leading() x trailing() by columns and
  // zero elsewhere.
  void coupling(double* b) const;
  // factor(); without `diagnose` a failure in the leading block returns -1,
  // its pivots unreported.
  int factor(std::vector<double>& pivot, bool diagnose);
  // After the leading block's factorisation failed or left a pivot the test
  // refuses: what factor() returns, with the pivots it reports.
  int failed_pivot(std::vector<double>& pivot, double tolerance,
                   const std::vector<double>& cholesky_pivots) const;
  // The Schur complement of the trailing unknowns, factorised after the
  // leading block: what factor() returns.
  int factor_trailing(std::vector<double>& pivot, double tolerance);
  // S's L D L^T in the given order: false when a pivot is below the
  // tolerance or cancelled to rounding.
  bool factor_trailing_in_order(std::vector<double>& pivot, double tolerance);
  // S = P^T L U with partial pivoting: what factor() returns.
  int factor_trailing_pivoted(std::vector<double>& pivot, double tolerance);
  // The pivots of the plain elimination of the whole matrix, from the first
  // position on, up to the first that vanishes: what a failed factorisation
  // reports.
  std::vector<double> plain_pivots() const;
  // x = S^-1 x over the trailing positions, with S's factors.
  void solve_trailing(double* x) const;
  // Solves in place for x in elimination positions.
  void solve_positions(double* x) const;

  std::vector<int> order_;     // position -> unknown
  std::vector<int> position_;  // unknown -> position
  int trailing_ = 0;           // the last unknowns, after the leading block
  // Upper triangle in positions, by columns, rows ascending, diagonal last.
  sparse upper_;
  // The same entries by rows, columns ascending, diagonal left out: a lookup
  // searches the shorter of an element's row and column, so that the long
  // columns of a station seen from thousands of points are not searched for
  // each of them.
  struct across_entry {
    int column;
    int address;
  };
  std::vector<int> across_start_;  // row r is across_[across_start_[r] .. across_start_[r + 1])
  std::vector<across_entry> across_;

  std::unique_ptr<supernodal_cholesky> leading_factor_;
  // With A the leading block, B its coupling with the trailing unknowns and C
  // theirs: A^-1 B (leading() x trailing_, by columns), the Schur complement
  // S = C - B^T A^-1 B as formed (lower triangle by columns) and factorised:
  // without row interchanges its L D L^T (unit lower by columns, then D),
  // with them L and U in one block by columns, U's diagonal as the pivots, and
  // the row taken at each step.
  std::vector<double> coupling_solved_;
  std::vector<double> schur_formed_;
  std::vector<double> schur_factor_;
  std::vector<double> schur_pivot_;
  std::vector<int> schur_rows_;
};

template <class Visit>
void sparse_ldlt::for_each_stored(int row, Visit visit) const {
  const int r = position_[row];
  for (int a = upper_.outerIndexPtr()[r]; a < upper_.outerIndexPtr()[r + 1]; ++a)
    visit(static_cast<std::size_t>(a), upper_.valuePtr()[a]);
}
