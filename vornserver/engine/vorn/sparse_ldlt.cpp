/*
 * Keeps a symmetric matrix as its upper triangle in compressed columns, arranged in an elimination
 * order that limits fill, and factorises it with Eigen. shape comes first and fixes order, pattern
 * and symbolic analysis; add and set then fill in values, factor computes the pivots, and the
 * solves use that factor. Callers name unknowns, which position_ turns into places in the order
 * and order_ turns back. zero clears values for another round on the same pattern, while release
 * drops everything and calls for a new shape.
 */
#include "vorn/sparse_ldlt.h"

#include <algorithm>
#include <cmath>
#include <new>

#include <metis.h>

#include "project/fault_points.h"

namespace {

// Symmetric adjacency without repeats or self-couplings, by unknown:
// start[u] .. start[u + 1] in `index`.
struct adjacency {
  std::vector<int> start;
  std::vector<int> index;
};

// Counts, then fills, entering each coupling in the lists of both unknowns, so a coupling may be
// given from one side or both. Couplings {1}, {0} first give the lists {1, 1} and {0, 0}, which
// the last pass cuts to {1} and {0}.
adjacency symmetric(const std::vector<std::vector<int>>& couplings) {
  const int n = static_cast<int>(couplings.size());
  adjacency g;
  g.start.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int u = 0; u < n; ++u)
    for (int v : couplings[u])
      if (v != u) ++g.start[u + 1], ++g.start[v + 1];
  // Turns the counts, stored one place up, into list starts.
  for (int u = 0; u < n; ++u) g.start[u + 1] += g.start[u];
  g.index.resize(static_cast<std::size_t>(g.start[n]));
  std::vector<int> next(g.start.begin(), g.start.end() - 1);
  for (int u = 0; u < n; ++u)
    for (int v : couplings[u])
      if (v != u) g.index[next[u]++] = v, g.index[next[v]++] = u;
  // Rid of repeats in place, each list moved down to its new start.
  std::vector<int> seen(static_cast<std::size_t>(n), -1);  // last list that took it
  int kept = 0;
  for (int u = 0; u < n; ++u) {
    // Both bounds are read before start[u] is overwritten; start[u + 1] still has its old value.
    // As kept never exceeds begin, writing cannot overtake reading.
    const int begin = g.start[u], end = g.start[u + 1];
    g.start[u] = kept;
    for (int e = begin; e < end; ++e) {
      const int v = g.index[e];
      if (seen[v] == u) continue;
      seen[v] = u;
      g.index[kept++] = v;
    }
  }
  g.start[n] = kept;
  g.index.resize(static_cast<std::size_t>(kept));
  g.index.shrink_to_fit();
  return g;
}

// Nested dissection over the unknowns not in `last`, then `last`.
std::vector<int> elimination_order(const adjacency& g, const std::vector<int>& last) {
  const int n = static_cast<int>(g.start.size()) - 1;
  std::vector<int> rest_index(static_cast<std::size_t>(n), 0);
  // -1 keeps these unknowns out of the graph below. Each may occur only once in `last`, since the
  // whole list is appended to the order.
  for (int u : last) rest_index[u] = -1;
  std::vector<int> rest;
  for (int u = 0; u < n; ++u)
    if (rest_index[u] == 0) {
      rest_index[u] = static_cast<int>(rest.size());
      rest.push_back(u);
    }
  // The graph of the rest, without self-couplings.
  const int m = static_cast<int>(rest.size());
  std::vector<idx_t> start(static_cast<std::size_t>(m) + 1, 0), index;
  for (int k = 0; k < m; ++k) {
    const int u = rest[k];
    for (int e = g.start[u]; e < g.start[u + 1]; ++e) {
      const int v = rest_index[g.index[e]];
      // Neighbours in `last` have a negative index and drop out, so the dissection sees couplings
      // among the rest only.
      if (v >= 0 && v != k) index.push_back(v);
    }
    start[k + 1] = static_cast<idx_t>(index.size());
  }
  std::vector<idx_t> perm(static_cast<std::size_t>(m)), iperm(static_cast<std::size_t>(m));
  idx_t vertices = m;
  idx_t options[METIS_NOPTIONS];
  METIS_SetDefaultOptions(options);
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  if (m > 0) {
    // Every METIS failure is reported as a lack of memory, whatever its code.
    if (METIS_NodeND(&vertices, start.data(), index.data(), nullptr, options, perm.data(),
                     iperm.data()) != METIS_OK)
      throw std::bad_alloc();
    // perm[k] is the vertex that comes k-th in the new order, and rest turns it back into an
    // unknown.
    for (int k = 0; k < m; ++k) order.push_back(rest[perm[k]]);
  }
  order.insert(order.end(), last.begin(), last.end());
  return order;
}

// Bytes of a sparse matrix of `entries` stored entries and `n` columns.
std::size_t entries_bytes(std::size_t entries, Eigen::Index n) {
  return entries * (sizeof(double) + sizeof(int)) + static_cast<std::size_t>(n + 1) * sizeof(int);
}

// Bytes of `count` work vectors of `n` doubles.
std::size_t vectors_bytes(int count, int n) {
  return static_cast<std::size_t>(count) * static_cast<std::size_t>(n) * sizeof(double);
}

}  // namespace

// Leaves a matrix of zeros with its pattern analysed. Values can then change and be factorised
// repeatedly without a new call, but a coupling not given here has no place to be stored.
void sparse_ldlt::shape(const std::vector<std::vector<int>>& couplings,
                        const std::vector<int>& last) {
  const int n = static_cast<int>(couplings.size());
  const adjacency g = symmetric(couplings);
  order_ = elimination_order(g, last);
  position_.assign(static_cast<std::size_t>(n), 0);
  for (int k = 0; k < n; ++k) position_[order_[k]] = k;

  // The upper triangle in positions: column c holds the earlier positions of
  // its unknown's neighbours, then c.
  std::vector<int> start(static_cast<std::size_t>(n) + 1, 0);
  for (int c = 0; c < n; ++c) {
    const int u = order_[c];
    // Starts at 1 for the diagonal. For c = 5 with neighbours at positions 1, 4 and 7 the column
    // gets 3 entries: 1, 4 and 5.
    int earlier = 1;
    for (int e = g.start[u]; e < g.start[u + 1]; ++e) earlier += position_[g.index[e]] < c;
    start[c + 1] = start[c] + earlier;
  }
  const std::size_t entries = static_cast<std::size_t>(start[n]);
  // The matrix, and its entries indexed by rows.
  const std::size_t bytes = entries_bytes(entries, n) +
                            (entries - static_cast<std::size_t>(n)) * sizeof(across_entry) +
                            static_cast<std::size_t>(n + 1) * sizeof(int);
  sized_allocation("the normal matrix", bytes, [&] {
    // Held as the factorisation's own type, which it then reads without a copy.
    upper_.resize(n, n);
    // The entry arrays must have their size before the pointers into them are taken below.
    upper_.resizeNonZeros(static_cast<Eigen::Index>(entries));
    std::copy(start.begin(), start.end(), upper_.outerIndexPtr());
    std::fill_n(upper_.valuePtr(), entries, 0.0);
    // Earlier positions taken in ascending order leave every column sorted.
    int* const row = upper_.innerIndexPtr();
    std::vector<int> next(start.begin(), start.end() - 1);
    for (int r = 0; r < n; ++r) {
      const int u = order_[r];
      for (int e = g.start[u]; e < g.start[u + 1]; ++e)
        if (const int c = position_[g.index[e]]; c > r) row[next[c]++] = r;
      // The diagonal goes in the last slot of its column; address, pivot_tolerance and
      // index_across all rely on finding it there.
      row[start[r + 1] - 1] = r;
    }
    index_across();
  });
  ldlt_ = std::make_unique<factorisation>();
  ldlt_->analyse(upper_);
}

// Builds the row-wise index of the off-diagonal entries, each with its column and its place in the
// value array. If columns 1 and 2 hold rows {0, 1} and {0, 2}, after column 0 with its diagonal,
// row 0 lists {1, 1} and {2, 3}. The loops end one short of each column to leave out the diagonal.
void sparse_ldlt::index_across() {
  const int n = size();
  const int* const column_start = upper_.outerIndexPtr();
  const int* const rows = upper_.innerIndexPtr();
  across_start_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int c = 0; c < n; ++c)
    for (int a = column_start[c]; a < column_start[c + 1] - 1; ++a) ++across_start_[rows[a] + 1];
  for (int r = 0; r < n; ++r) across_start_[r + 1] += across_start_[r];
  across_.resize(static_cast<std::size_t>(across_start_[n]));
  std::vector<int> next(across_start_.begin(), across_start_.end() - 1);
  // Columns in ascending order leave every row's entries sorted.
  for (int c = 0; c < n; ++c)
    for (int a = column_start[c]; a < column_start[c + 1] - 1; ++a)
      across_[static_cast<std::size_t>(next[rows[a]]++)] = {c, a};
}

void sparse_ldlt::factorisation::analyse(const sparse& upper) {
  const Eigen::Index n = upper.rows();
  try {
    // Cleared first, so that a failure before Eigen has counted the columns reports no factor
    // entries instead of old ones.
    m_nonZerosPerCol.setZero(n);
    analyzePattern(upper);
  } catch (const std::bad_alloc&) {
    throw allocation_failure(entries_bytes(factor_entries(), n), "the factor of the normal matrix");
  }
  if (info() != Eigen::Success) throw std::bad_alloc();
  // The factor is allocated inside Eigen, where no fault point can stand: this
  // one stands for it, once its size is known.
  if (fault_point_fails())
    throw allocation_failure(entries_bytes(factor_entries(), n), "the factor of the normal matrix");
}

// Sums the column counts of the factor found by the analysis. The sum is kept in size_t because it
// can outgrow an int.
std::size_t sparse_ldlt::factorisation::factor_entries() const {
  std::size_t entries = 0;
  for (Eigen::Index k = 0; k < m_nonZerosPerCol.size(); ++k)
    entries += static_cast<std::size_t>(m_nonZerosPerCol[k]);
  return entries;
}

void sparse_ldlt::release() {
  order_ = {};
  position_ = {};
  upper_ = sparse();
  across_start_ = {};
  across_ = {};
  ldlt_.reset();
}

void sparse_ldlt::zero() { std::fill_n(upper_.valuePtr(), stored(), 0.0); }

// Takes positions, not unknowns, and returns the index into the value array, or -1 for an entry
// outside the pattern. Swapping row and column makes both halves of the symmetric matrix lead to
// the same stored entry.
std::ptrdiff_t sparse_ldlt::address(int row, int column) const {
  if (row > column) std::swap(row, column);
  if (row == column) return upper_.outerIndexPtr()[column + 1] - 1;
  const int column_length = upper_.outerIndexPtr()[column + 1] - upper_.outerIndexPtr()[column];
  const int row_length = across_start_[row + 1] - across_start_[row];
  // Either index can find the entry, so the binary search runs in the shorter one. Both are sorted
  // by the way shape and index_across fill them.
  if (row_length < column_length) {
    const across_entry* const begin = across_.data() + across_start_[row];
    const across_entry* const end = across_.data() + across_start_[row + 1];
    const across_entry* const at = std::lower_bound(
        begin, end, column, [](const across_entry& e, int c) { return e.column < c; });
    return at != end && at->column == column ? at->address : -1;
  }
  const int* const rows = upper_.innerIndexPtr();
  const int* const begin = rows + upper_.outerIndexPtr()[column];
  const int* const end = rows + upper_.outerIndexPtr()[column + 1];
  const int* const at = std::lower_bound(begin, end, row);
  return at != end && *at == row ? at - rows : -1;
}

// An entry outside the pattern reads as zero.
double sparse_ldlt::get(int row, int column) const {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  return a < 0 ? 0.0 : upper_.valuePtr()[a];
}

// Returns false only when a nonzero value has no place in the pattern. (row, column) and (column,
// row) are one entry, so an off-diagonal contribution must be added once, not from both sides.
bool sparse_ldlt::add(int row, int column, double value) {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  if (a < 0) return value == 0.0;
  upper_.valuePtr()[a] += value;
  return true;
}

bool sparse_ldlt::set(int row, int column, double value) {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  if (a < 0) return value == 0.0;
  upper_.valuePtr()[a] = value;
  return true;
}

// The smallest pivot accepted grows in steps with the largest diagonal magnitude: below 1 it is
// 1e-18, at 250 it is 1e-15, and from 1000 on it stays at 1e-14. It reads the unfactorised matrix.
double sparse_ldlt::pivot_tolerance() const {
  double largest = 0.0;
  for (int c = 0; c < size(); ++c)
    largest = std::max(largest, std::fabs(upper_.valuePtr()[upper_.outerIndexPtr()[c + 1] - 1]));
  if (largest < 1.0) return 1e-18;
  if (largest < 10.0) return 1e-17;
  if (largest < 100.0) return 1e-16;
  if (largest < 1000.0) return 1e-15;
  return 1e-14;
}

// Returns 0 on success, otherwise 1 plus the unknown whose pivot is too small, so that unknown 0
// is told from success. pivot is indexed by unknown and needs room for all of them; after a
// failure, the unknowns later in the order keep their old values.
int sparse_ldlt::factor(std::vector<double>& pivot) {
  const double tolerance = pivot_tolerance();
  // Its diagonal and work vectors, and the copy of the diagonal read here.
  const Eigen::VectorXd d =
      sized_allocation("the factorisation of the normal matrix", vectors_bytes(4, size()), [&] {
        ldlt_->factorize(upper_);
        return Eigen::VectorXd(ldlt_->vectorD());
      });
  // The factorisation stops at an exactly zero pivot; the scan stops there too,
  // before entries it did not reach.
  for (int k = 0; k < size(); ++k) {
    pivot[order_[k]] = d[k];
    // Written as a negation so that a NaN pivot is also refused. The magnitude is compared, so
    // negative pivots pass.
    if (!(std::fabs(d[k]) >= tolerance)) return order_[k] + 1;
  }
  return 0;
}

// Overwrites the right-hand side x with the solution. x is indexed by unknown, so it is permuted
// into elimination order before the solve and back after it. factor must have run on the current
// values.
void sparse_ldlt::solve(double* x) const {
  sized_allocation("the solution of the normal equations", vectors_bytes(2, size()), [&] {
    Eigen::VectorXd b(size());
    for (int k = 0; k < size(); ++k) b[k] = x[order_[k]];
    const Eigen::VectorXd y = ldlt_->solve(b);
    for (int k = 0; k < size(); ++k) x[order_[k]] = y[k];
  });
}

// Column `position` of the inverse. Unlike solve, both the argument and the result are in
// elimination order, and the caller has to translate them.
Eigen::VectorXd sparse_ldlt::solve_unit_at(int position) const {
  return sized_allocation("a column of the inverse of the normal matrix", vectors_bytes(2, size()),
                          [&] {
                            Eigen::VectorXd b = Eigen::VectorXd::Zero(size());
                            b[position] = 1.0;
                            // Eigen's solve returns an expression that refers to b; building the
                            // vector here evaluates it while b still exists.
                            return Eigen::VectorXd(ldlt_->solve(b));
                          });
}
