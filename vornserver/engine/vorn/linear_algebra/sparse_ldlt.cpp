/*
 * Holds a sparse symmetric matrix and solves with it: a positive definite leading block goes
 * through a supernodal Cholesky factorisation, and the trailing unknowns, whose pivots may be
 * negative, through their Schur complement. shape fixes order and pattern, then values are added,
 * then factor or try_factor must succeed before a solve. Callers use unknown numbers; position_
 * turns them into places in the elimination order and order_ turns them back. upper_ stores the
 * upper triangle by columns in that order, and across_ finds the same entries by rows.
 */
#include "vorn/sparse_ldlt.h"

#include <Eigen/SparseCholesky>
#include <algorithm>
#include <cmath>
#include <new>

#include <metis.h>

#include "linear_algebra/gallop.h"
#include "linear_algebra/supernodal_cholesky.h"
#include "project/fault_points.h"

namespace {

// Symmetric adjacency without repeats or self-couplings, by unknown:
// start[u] .. start[u + 1] in `index`.
struct adjacency {
  std::vector<int> start;
  std::vector<int> index;
};

// A coupling may be named from one side, from both or repeatedly. Each mention is entered in both
// lists and repeats are removed afterwards: if 0 names 1 and 1 names 0, the lists first read 1, 1
// and 0, 0, then 1 and 0.
adjacency symmetric(const std::vector<std::vector<int>>& couplings) {
  const int n = static_cast<int>(couplings.size());
  adjacency g;
  g.start.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int u = 0; u < n; ++u)
    for (int v : couplings[u])
      if (v != u) ++g.start[u + 1], ++g.start[v + 1];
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
    // Both bounds are read before start[u] is overwritten, and start[u + 1] still holds its old
    // value then. kept never exceeds begin, so the writing cannot overtake the reading.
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
  // -1 marks the unknowns held back for the end; the others carry 0 until they get their number in
  // the reduced graph.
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
    if (METIS_NodeND(&vertices, start.data(), index.data(), nullptr, options, perm.data(),
                     iperm.data()) != METIS_OK)
      throw std::bad_alloc();
    // perm[k] is the vertex eliminated as number k, and rest turns it back into an unknown.
    for (int k = 0; k < m; ++k) order.push_back(rest[perm[k]]);
  }
  // The trailing unknowns keep the order in which the caller gave them.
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

// Bytes of a dense block of `rows` x `columns` doubles.
std::size_t block_bytes(int rows, int columns) {
  return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns) * sizeof(double);
}

// Whether d may stand as a pivot: of the size the test asks, and positive in
// the leading block, whose Cholesky factorisation takes no other.
bool usable_pivot(double d, double tolerance, bool leading) {
  // A NaN fails the first comparison and so is refused too. A pivot of -5 may pass in the trailing
  // block but not in the leading one.
  return std::fabs(d) >= tolerance && (!leading || d > 0.0);
}

}  // namespace

// Defined here because destroying the owned supernodal_cholesky needs its complete type.
sparse_ldlt::sparse_ldlt() = default;
sparse_ldlt::~sparse_ldlt() = default;
sparse_ldlt::sparse_ldlt(sparse_ldlt&&) noexcept = default;
sparse_ldlt& sparse_ldlt::operator=(sparse_ldlt&&) noexcept = default;

// Fixes the elimination order and the pattern, with all values zero. The pattern is laid out once
// to find a postorder of the leading block and again if that changes the order; the row index and
// the symbolic analysis must come after, since both describe the final layout.
void sparse_ldlt::shape(const std::vector<std::vector<int>>& couplings,
                        const std::vector<int>& last, supernodes layout) {
  const int n = static_cast<int>(couplings.size());
  const adjacency g = symmetric(couplings);
  order_ = elimination_order(g, last);
  trailing_ = static_cast<int>(last.size());
  position_.assign(static_cast<std::size_t>(n), 0);
  // position_ is the inverse of order_: with order_ = 2, 0, 1, unknown 2 has position 0, unknown 0
  // position 1 and unknown 1 position 2.
  for (int k = 0; k < n; ++k) position_[order_[k]] = k;
  leading_factor_ = std::make_unique<supernodal_cholesky>(layout == supernodes::wide);

  // Every coupling once, and the diagonal.
  const std::size_t entries = g.index.size() / 2 + static_cast<std::size_t>(n);
  // The matrix, and its entries indexed by rows.
  const std::size_t bytes = entries_bytes(entries, n) +
                            (entries - static_cast<std::size_t>(n)) * sizeof(across_entry) +
                            static_cast<std::size_t>(n + 1) * sizeof(int);
  sized_allocation("the normal matrix", bytes, [&] {
    lay_out(g.start, g.index);
    // The supernodes of the leading block are only found whole in a
    // postorder of its elimination tree.
    const std::vector<int> post =
        leading_factor_->postorder(leading(), upper_.outerIndexPtr(), upper_.innerIndexPtr());
    bool moved = false;
    // Starting from a copy leaves the trailing unknowns in place; only the leading positions are
    // permuted.
    std::vector<int> reordered(order_);
    for (int k = 0; k < leading(); ++k) {
      reordered[k] = order_[post[k]];
      moved |= post[k] != k;
    }
    if (moved) {
      order_ = std::move(reordered);
      for (int k = 0; k < n; ++k) position_[order_[k]] = k;
      lay_out(g.start, g.index);
    }
    index_across();
  });
  leading_factor_->analyse(leading(), upper_.outerIndexPtr(), upper_.innerIndexPtr());
  // The factor is allocated inside CHOLMOD, where no fault point can stand:
  // this one stands for it, once its size is known.
  if (fault_point_fails())
    throw allocation_failure(leading_factor_->factor_bytes(), "the factor of the normal matrix");
}

// Builds the upper triangle's pattern for the current order_ and position_, which must agree. It
// is called again after a reordering and replaces the earlier layout completely.
void sparse_ldlt::lay_out(const std::vector<int>& start, const std::vector<int>& index) {
  const int n = size();
  // Column c holds the earlier positions of its unknown's neighbours, then c.
  std::vector<int> column_start(static_cast<std::size_t>(n) + 1, 0);
  for (int c = 0; c < n; ++c) {
    const int u = order_[c];
    // Starts at 1 for the diagonal, which is stored even for an unknown without neighbours. If two
    // of its three neighbours come earlier, the column gets three entries.
    int earlier = 1;
    for (int e = start[u]; e < start[u + 1]; ++e) earlier += position_[index[e]] < c;
    column_start[c + 1] = column_start[c] + earlier;
  }
  const std::size_t entries = static_cast<std::size_t>(column_start[n]);
  // Held as the factorisation's own type, which it then reads without a copy.
  upper_.resize(n, n);
  upper_.resizeNonZeros(static_cast<Eigen::Index>(entries));
  std::copy(column_start.begin(), column_start.end(), upper_.outerIndexPtr());
  std::fill_n(upper_.valuePtr(), entries, 0.0);
  // Earlier positions taken in ascending order leave every column sorted.
  int* const row = upper_.innerIndexPtr();
  std::vector<int> next(column_start.begin(), column_start.end() - 1);
  for (int r = 0; r < n; ++r) {
    const int u = order_[r];
    for (int e = start[u]; e < start[u + 1]; ++e)
      if (const int c = position_[index[e]]; c > r) row[next[c]++] = r;
    // The diagonal takes the last slot of its column. address, add_outer, index_across and
    // pivot_tolerance find it there without a search.
    row[column_start[r + 1] - 1] = r;
  }
}
void sparse_ldlt::index_across() {
  const int n = size();
  const int* const column_start = upper_.outerIndexPtr();
  const int* const rows = upper_.innerIndexPtr();
  // The index leaves out the diagonals, hence the - 1 in the loops. Each entry pairs the column
  // with the address of the value in upper_, so it holds only until the next lay_out.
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

void sparse_ldlt::release() {
  order_ = {};
  position_ = {};
  upper_ = sparse();
  across_start_ = {};
  across_ = {};
  trailing_ = 0;
  leading_factor_.reset();
  coupling_solved_ = {};
  schur_formed_ = {};
  schur_factor_ = {};
  schur_pivot_ = {};
  schur_rows_ = {};
}

// Pattern and row index stay, so the matrix can be filled again without another shape.
void sparse_ldlt::zero() { std::fill_n(upper_.valuePtr(), stored(), 0.0); }

// Takes positions, not unknowns, in either order, and returns where the element lies among the
// stored values, or -1 off the pattern.
std::ptrdiff_t sparse_ldlt::address(int row, int column) const {
  if (row > column) std::swap(row, column);
  if (row == column) return upper_.outerIndexPtr()[column + 1] - 1;
  const int column_length = upper_.outerIndexPtr()[column + 1] - upper_.outerIndexPtr()[column];
  const int row_length = across_start_[row + 1] - across_start_[row];
  // The element can be found along its row or down its column, and the shorter list is searched.
  // With 3 entries in the row and 200 in the column, the search covers 3.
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

double sparse_ldlt::get(int row, int column) const {
  const std::ptrdiff_t a = address(position_[row], position_[column]);
  return a < 0 ? 0.0 : upper_.valuePtr()[a];
}

// Returns false when a non-zero value has no place in the pattern and is therefore not added.
// Adding zero there changes nothing and counts as success.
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

// Adds the product c c^T over the given unknowns, each symmetric pair once. False means that some
// non-zero product fell off the pattern; the products inside it have been added all the same.
bool sparse_ldlt::add_outer(const int* unknowns, const double* c, int count) {
  constexpr int most = 32;
  bool inside = true;
  // Longer rows do not fit the fixed arrays and go element by element. A repeated unknown passes
  // the <= test both ways round, so its cross product counts twice, as in the short path.
  if (count > most) {
    for (int i = 0; i < count; ++i)
      for (int j = 0; j < count; ++j)
        if (unknowns[j] <= unknowns[i]) inside &= add(unknowns[i], unknowns[j], c[i] * c[j]);
    return inside;
  }
  // By position, so that the elements of each row are met in its order.
  int p[most];
  double v[most];
  for (int k = 0; k < count; ++k) {
    // Insertion sort, with each coefficient moving along with its position.
    int at = k;
    for (; at > 0 && p[at - 1] > position_[unknowns[k]]; --at) {
      p[at] = p[at - 1];
      v[at] = v[at - 1];
    }
    p[at] = position_[unknowns[k]];
    v[at] = c[k];
  }
  double* const values = upper_.valuePtr();
  for (int b = 0; b < count; ++b) {
    const int r = p[b];
    // Positions ascend, so q only moves forward along row r while a runs, and each search starts
    // where the last one ended.
    const across_entry* q = across_.data() + across_start_[r];
    const across_entry* const end = across_.data() + across_start_[r + 1];
    for (int a = b; a < count; ++a) {
      const double product = v[a] * v[b];
      // For unknowns 7, 7 with coefficients 1 and 2, the diagonal gets 1 + 4 + 2 * 2 = 9, the
      // square of their sum.
      if (p[a] == r) {
        // A repeated unknown meets itself twice off the product's diagonal.
        values[upper_.outerIndexPtr()[r + 1] - 1] += a == b ? product : 2.0 * product;
        continue;
      }
      q = gallop(q, end, p[a], [](const across_entry& e) { return e.column; });
      if (q != end && q->column == p[a])
        values[q->address] += product;
      else if (product != 0.0)
        inside = false;
    }
  }
  return inside;
}

// The smallest pivot size accepted, stepped by the largest diagonal element of the matrix as it
// now stands: 250 gives 1e-15, and from 1000 on it stays at 1e-14.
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

// Returns 0 on success, otherwise the number of the failing unknown plus one. pivot is indexed by
// unknown and must have room for all of them.
int sparse_ldlt::factor(std::vector<double>& pivot) { return factor(pivot, true); }

// Skips the search for the failing unknown, which would cost a second factorisation, so it suits
// callers that only need a yes or no.
bool sparse_ldlt::try_factor() {
  std::vector<double> pivot(static_cast<std::size_t>(size()));
  return factor(pivot, false) == 0;
}

int sparse_ldlt::factor(std::vector<double>& pivot, bool diagnose) {
  const double tolerance = pivot_tolerance();
  const int m = leading(), t = trailing_;
  // The factor's values, its pivots and A^-1 B, the Schur complement twice
  // (as formed and factorised), its pivots and row interchanges.
  const std::size_t bytes = leading_factor_->factor_bytes() + block_bytes(m, t + 1) +
                            block_bytes(2 * t + 2, t);
  std::vector<double> d;
  const bool factorised = sized_allocation("the factorisation of the normal matrix", bytes, [&] {
    d.assign(static_cast<std::size_t>(m), 0.0);
    coupling_solved_.assign(static_cast<std::size_t>(m) * t, 0.0);
    schur_formed_.assign(static_cast<std::size_t>(t) * t, 0.0);
    schur_factor_.assign(static_cast<std::size_t>(t) * t, 0.0);
    schur_pivot_.assign(static_cast<std::size_t>(t), 0.0);
    // An empty schur_rows_ tells solve_trailing that the factor is L D L^T, so interchanges from
    // an earlier factorisation must go.
    schur_rows_.clear();
    schur_rows_.reserve(static_cast<std::size_t>(t));
    if (!leading_factor_->factorise(upper_.valuePtr())) return false;
    leading_factor_->pivots(d.data());
    // A Cholesky factorisation that ran through is still refused if one of its pivots lies below
    // the tolerance.
    return std::all_of(d.begin(), d.end(),
                       [&](double p) { return usable_pivot(p, tolerance, true); });
  });
  if (!factorised) return diagnose ? failed_pivot(pivot, tolerance, d) : -1;
  for (int k = 0; k < m; ++k) pivot[order_[k]] = d[k];
  return factor_trailing(pivot, tolerance);
}

// Names the unknown at which a failed factorisation stopped, plus one. The plain elimination is
// asked first and fills pivot as far as it got; if it finds nothing to refuse, the Cholesky result
// decides.
int sparse_ldlt::failed_pivot(std::vector<double>& pivot, double tolerance,
                              const std::vector<double>& cholesky_pivots) const {
  const int m = leading();
  // Where the plain elimination meets a pivot it cannot take: the pivots
  // reported are the same whichever factorisation runs.
  const std::vector<double> plain = plain_pivots();
  for (int k = 0; k < static_cast<int>(plain.size()); ++k) {
    pivot[order_[k]] = plain[k];
    if (!usable_pivot(plain[k], tolerance, k < m)) return order_[k] + 1;
  }
  // Passed there, at the edge of rounding: the first column the Cholesky
  // factorisation could not take.
  int k = leading_factor_->failed_column();
  // k equal to m means that every column was taken, so a pivot must have failed the size test;
  // only then does cholesky_pivots hold real values.
  if (k == m)
    k = static_cast<int>(std::find_if(cholesky_pivots.begin(), cholesky_pivots.end(),
                                      [&](double p) { return !usable_pivot(p, tolerance, true); }) -
                         cholesky_pivots.begin());
  return order_[std::min(k, m - 1)] + 1;
}

// Forms the Schur complement of the trailing unknowns and factorises it. With A = 4, B = 2 and C =
// 0, S = 0 - 2 * 0.5 = -1, a negative pivot that is allowed here.
int sparse_ldlt::factor_trailing(std::vector<double>& pivot, double tolerance) {
  const int m = leading(), t = trailing_;
  if (t == 0) return 0;
  // factor has zeroed the block, which coupling relies on. After the solve it holds A^-1 B, which
  // solve_positions uses again.
  coupling(coupling_solved_.data());
  leading_factor_->solve(coupling_solved_.data(), t);
  const int* const start = upper_.outerIndexPtr();
  const int* const rows = upper_.innerIndexPtr();
  const double* const values = upper_.valuePtr();
  // S = C - B^T A^-1 B, lower triangle by columns.
  std::vector<double>& s = schur_formed_;
  for (int b = 0; b < t; ++b)
    for (int a = b; a < t; ++a) {
      double sum = get(order_[m + a], order_[m + b]);
      const double* const solved = coupling_solved_.data() + static_cast<std::size_t>(b) * m;
      // Rows ascend within a column, so the first one at or past m ends the part that belongs to
      // B.
      for (int e = start[m + a]; e < start[m + a + 1] && rows[e] < m; ++e)
        sum -= values[e] * solved[rows[e]];
      s[static_cast<std::size_t>(b) * t + a] = sum;
    }
  // Symmetric elimination is tried first, and row pivoting takes over if a pivot is too weak. Both
  // start from schur_formed_, which is why it is kept apart from the factor.
  if (factor_trailing_in_order(pivot, tolerance)) return 0;
  return factor_trailing_pivoted(pivot, tolerance);
}

bool sparse_ldlt::factor_trailing_in_order(std::vector<double>& pivot, double tolerance) {
  const int m = leading(), t = trailing_;
  // L D L^T in place, lower triangle by columns.
  std::vector<double>& s = schur_factor_;
  s = schur_formed_;
  for (int j = 0; j < t; ++j) {
    double* const column = s.data() + static_cast<std::size_t>(j) * t;
    // Collects the magnitudes that enter d_j, so that heavy cancellation shows. Terms of 1e6 that
    // cancel to 1e-5 give about 2e6 here and a limit near 2e-4, and the pivot is refused although
    // it exceeds the tolerance.
    double formed_from = std::fabs(column[j]);  // the sizes of the terms of d_j
    for (int k = 0; k < j; ++k) {
      const double* const earlier = s.data() + static_cast<std::size_t>(k) * t;
      const double l_jk = earlier[j];
      formed_from += std::fabs(earlier[j] * l_jk * schur_pivot_[k]);
      for (int i = j; i < t; ++i) column[i] -= earlier[i] * l_jk * schur_pivot_[k];
    }
    const double dj = column[j];
    schur_pivot_[j] = dj;
    // If this attempt is given up, the pivoted one overwrites these entries from the first
    // trailing unknown on.
    pivot[order_[m + j]] = dj;
    // Cancelled to a ten-billionth of its terms, a pivot keeps six digits at
    // most and may be rounding alone: a border met before the unknowns that
    // carry one of its conditions.
    if (!usable_pivot(dj, tolerance, false) || std::fabs(dj) < 1e-10 * formed_from) return false;
    column[j] = 1.0;
    for (int i = j + 1; i < t; ++i) column[i] /= dj;
  }
  return true;
}

// Handles blocks that need another row order: for S with rows 0, 1 and 1, 0 the symmetric attempt
// meets a zero pivot, while swapping the rows gives pivots 1 and 1.
int sparse_ldlt::factor_trailing_pivoted(std::vector<double>& pivot, double tolerance) {
  const int m = leading(), t = trailing_;
  // The whole of S, by columns, factorised in place as P S = L U.
  std::vector<double>& s = schur_factor_;
  s = schur_formed_;
  const auto at = [&](int row, int column) -> double& {
    return s[static_cast<std::size_t>(column) * t + row];
  };
  // Only the lower triangle was formed. Row interchanges destroy the symmetry, so the upper one
  // has to be filled in first.
  for (int j = 0; j < t; ++j)
    for (int i = j + 1; i < t; ++i) at(j, i) = at(i, j);
  for (int j = 0; j < t; ++j) {
    int largest = j;
    for (int i = j + 1; i < t; ++i)
      if (std::fabs(at(i, j)) > std::fabs(at(largest, j))) largest = i;
    // Recorded even when the row stays, so that schur_rows_ is not empty and solve_trailing takes
    // the L U path.
    schur_rows_.push_back(largest);
    // Whole rows are swapped, with the multipliers already stored in them, so a solve can apply
    // all interchanges before it starts the forward substitution.
    if (largest != j)
      for (int k = 0; k < t; ++k) std::swap(at(j, k), at(largest, k));
    const double u = at(j, j);
    schur_pivot_[j] = u;
    pivot[order_[m + j]] = u;
    // Columns are never interchanged, so step j still belongs to the unknown at position m + j.
    if (!usable_pivot(u, tolerance, false)) return order_[m + j] + 1;
    for (int i = j + 1; i < t; ++i) at(i, j) /= u;
    for (int k = j + 1; k < t; ++k) {
      const double f = at(j, k);
      if (f == 0.0) continue;
      for (int i = j + 1; i < t; ++i) at(i, k) -= at(i, j) * f;
    }
  }
  return 0;
}

// Eliminates the whole matrix, trailing unknowns included, without reordering, so entry k belongs
// to position k.
std::vector<double> sparse_ldlt::plain_pivots() const {
  Eigen::SimplicialLDLT<sparse, Eigen::Upper, Eigen::NaturalOrdering<int>> plain(upper_);
  Eigen::VectorXd d = plain.vectorD();
  // It stops at an exactly zero pivot, before positions it did not reach.
  Eigen::Index reached = 0;
  while (reached < d.size() && d[reached] != 0.0) ++reached;
  // The zero pivot itself is included, so that failed_pivot can name its unknown: diagonals 4, 0
  // and then unreached entries come back as 4, 0.
  return std::vector<double>(d.data(), d.data() + std::min(d.size(), reached + 1));
}

void sparse_ldlt::solve_trailing(double* x) const {
  const int t = trailing_;
  const double* const f = schur_factor_.data();
  const auto at = [&](int row, int column) { return f[static_cast<std::size_t>(column) * t + row]; };
  // With no interchanges recorded, the steps are L, then D, then L^T; the unit diagonal of L is
  // not divided by.
  if (schur_rows_.empty()) {  // L D L^T
    for (int j = 0; j < t; ++j)
      for (int i = j + 1; i < t; ++i) x[i] -= at(i, j) * x[j];
    for (int j = 0; j < t; ++j) x[j] /= schur_pivot_[j];
    for (int j = t - 1; j >= 0; --j)
      for (int i = j + 1; i < t; ++i) x[j] -= at(i, j) * x[i];
    return;
  }
  // The interchanges must be applied in the order they were made, since a later one may move a row
  // that an earlier one has placed.
  for (int j = 0; j < t; ++j) std::swap(x[j], x[schur_rows_[j]]);
  for (int j = 0; j < t; ++j)
    for (int i = j + 1; i < t; ++i) x[i] -= at(i, j) * x[j];
  for (int j = t - 1; j >= 0; --j) {
    x[j] /= at(j, j);
    for (int i = 0; i < j; ++i) x[i] -= at(i, j) * x[j];
  }
}

// Solves in place for a vector ordered by position. It reads the coupling from upper_ as well as
// from the factor, so the values must not change between factorisation and solve.
void sparse_ldlt::solve_positions(double* x) const {
  const int m = leading(), t = trailing_;
  leading_factor_->solve(x, 1);
  if (t == 0) return;
  // x2 = S^-1 (b2 - B^T A^-1 b1), then x1 = A^-1 b1 - A^-1 B x2.
  const int* const start = upper_.outerIndexPtr();
  const int* const rows = upper_.innerIndexPtr();
  const double* const values = upper_.valuePtr();
  double* const x2 = x + m;
  for (int a = 0; a < t; ++a)
    for (int e = start[m + a]; e < start[m + a + 1] && rows[e] < m; ++e)
      x2[a] -= values[e] * x[rows[e]];
  solve_trailing(x2);
  // With A = 4, B = 2, C = 0 and right side 8, 2: x1 starts as 2, x2 = (2 - 2 * 2) / -1 = 2, and
  // x1 ends as 2 - 0.5 * 2 = 1. Check: 4 * 1 + 2 * 2 = 8 and 2 * 1 = 2.
  for (int a = 0; a < t; ++a) {
    const double* const solved = coupling_solved_.data() + static_cast<std::size_t>(a) * m;
    for (int r = 0; r < m; ++r) x[r] -= solved[r] * x2[a];
  }
}

// Takes and returns x by unknown number, going through a copy in elimination order; x is
// overwritten only after the solve has finished.
void sparse_ldlt::solve(double* x) const {
  sized_allocation("the solution of the normal equations", vectors_bytes(2, size()), [&] {
    std::vector<double> b(static_cast<std::size_t>(size()));
    for (int k = 0; k < size(); ++k) b[k] = x[order_[k]];
    solve_positions(b.data());
    for (int k = 0; k < size(); ++k) x[order_[k]] = b[k];
  });
}

// Both the argument and the returned column are in positions, not unknown numbers;
// selected_inverse converts before it reads them.
Eigen::VectorXd sparse_ldlt::solve_unit_at(int position) const {
  return sized_allocation("a column of the inverse of the normal matrix", vectors_bytes(2, size()),
                          [&] {
                            Eigen::VectorXd b = Eigen::VectorXd::Zero(size());
                            b[position] = 1.0;
                            solve_positions(b.data());
                            return b;
                          });
}

// Writes the coupling block as dense columns of length m, but only where the pattern has entries,
// so b must arrive zeroed.
void sparse_ldlt::coupling(double* b) const {
  const int m = leading(), t = trailing_;
  const int* const start = upper_.outerIndexPtr();
  const int* const rows = upper_.innerIndexPtr();
  const double* const values = upper_.valuePtr();
  for (int a = 0; a < t; ++a)
    for (int e = start[m + a]; e < start[m + a + 1] && rows[e] < m; ++e)
      b[static_cast<std::size_t>(a) * m + rows[e]] = values[e];
}

supernodal_blocks sparse_ldlt::blocks() const { return leading_factor_->blocks(); }

// selected_inverse reads the result as the trailing rows of the factor, one run of leading()
// values per trailing unknown.
std::vector<double> sparse_ldlt::coupling_factor() const {
  std::vector<double> b(static_cast<std::size_t>(leading()) * trailing_, 0.0);
  coupling(b.data());
  leading_factor_->solve(b.data(), trailing_, true);
  return b;
}

// Solves for each unit vector in turn. The inverse of the Schur complement is the trailing block
// of the whole matrix's inverse, so the leading block needs no further work here.
std::vector<double> sparse_ldlt::trailing_inverse() const {
  const int t = trailing_;
  std::vector<double> inverse(static_cast<std::size_t>(t) * t, 0.0);
  for (int a = 0; a < t; ++a) {
    double* const column = inverse.data() + static_cast<std::size_t>(a) * t;
    column[a] = 1.0;
    solve_trailing(column);
  }
  return inverse;
}
