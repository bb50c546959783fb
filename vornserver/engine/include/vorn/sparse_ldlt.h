#pragma once

// A symmetric, possibly indefinite matrix on a fixed pattern of couplings,
// factorised as L D L^T (no pivoting) by Eigen's simplicial LDL^T. The unknowns
// are renumbered inside: a fill-reducing order (METIS's nested dissection) for
// most of them, then a given list eliminated last in the given order, so
// that bordering rows with a zero diagonal, and the unknowns that must follow
// them, are met only once the rest is factorised. Every index of this
// interface is the caller's own numbering.

#include <Eigen/SparseCholesky>
#include <Eigen/SparseCore>
#include <cstddef>
#include <memory>
#include <vector>

class sparse_ldlt {
public:
  using sparse = Eigen::SparseMatrix<double, Eigen::ColMajor, int>;

  // Sizes the matrix for couplings.size() unknowns: couplings[i] lists the
  // unknowns unknown i is coupled with (either direction; repeats and i itself
  // allowed). `last` unknowns are eliminated after all others, in that order.
  // All elements are 0. Throws std::bad_alloc when memory is short, an
  // allocation_failure naming the pattern or the factor with its size when
  // one of those does not fit.
  void shape(const std::vector<std::vector<int>>& couplings, const std::vector<int>& last);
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
  // Calls visit(address, value) for the stored elements of `row` left of and
  // on the diagonal in the elimination order; addresses count from 0.
  template <class Visit>
  void for_each_stored(int row, Visit visit) const;

  // Tolerance of the pivot test, from the largest diagonal element: 1e-18
  // below 1, 1e-17 below 10, 1e-16 below 100, 1e-15 below 1000, else 1e-14.
  double pivot_tolerance() const;
  // Factorises. `pivot` receives d of every unknown the elimination reached.
  // Returns 0, or unknown + 1 of the first pivot in elimination order whose
  // size is below the tolerance (or not a number).
  // These three throw an allocation_failure, named and sized, when their work
  // vectors do not fit.
  int factor(std::vector<double>& pivot);
  // Solves with the last successful factorisation, x in place (size() values).
  void solve(double* x) const;
  // Solves for unit column `position` of the renumbered matrix; the result is
  // in elimination positions.
  Eigen::VectorXd solve_unit_at(int position) const;

  // The factor in elimination positions: unit lower L by columns (strictly
  // lower entries, rows ascending) and D.
  const sparse& lower() const { return ldlt_->matrixL().nestedExpression(); }
  Eigen::VectorXd diagonal() const { return ldlt_->vectorD(); }

private:
  // Address of element (row, column) of the upper triangle in positions, or
  // -1 outside the pattern.
  std::ptrdiff_t address(int row, int column) const;
  // Builds the index by rows of the upper triangle's entries.
  void index_across();

  std::vector<int> order_;     // position -> unknown
  std::vector<int> position_;  // unknown -> position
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
  // Eigen's factorisation, which also says how many entries its factor asked
  // for: it counts them before it allocates them.
  class factorisation
      : public Eigen::SimplicialLDLT<sparse, Eigen::Upper, Eigen::NaturalOrdering<int>> {
  public:
    // Analyses `upper`; the count stays 0 when no factor was asked for yet.
    void analyse(const sparse& upper);
    std::size_t factor_entries() const;
  };
  std::unique_ptr<factorisation> ldlt_;
};

template <class Visit>
void sparse_ldlt::for_each_stored(int row, Visit visit) const {
  const int r = position_[row];
  for (int a = upper_.outerIndexPtr()[r]; a < upper_.outerIndexPtr()[r + 1]; ++a)
    visit(static_cast<std::size_t>(a), upper_.valuePtr()[a]);
}
