#include "vorn/selected_inverse.h"

#include <algorithm>
#include <cstddef>

#include "project/fault_points.h"
#include "vorn/sparse_ldlt.h"

namespace {

// Columns kept for elements off the pattern: enough for the cross blocks of
// two points or a block of several exported points.
constexpr std::size_t kept_columns = 16;

// The first of the ascending rows [from, end) that is not below `target`, found
// by steps doubling from `from`: the rows of one column, looked up in order in
// another, mostly lie close together there.
const int* gallop(const int* from, const int* end, int target) {
  const int* probe = from;
  std::ptrdiff_t step = 1;
  while (probe < end && *probe < target) {
    from = probe + 1;
    probe += step;
    step *= 2;
  }
  return std::lower_bound(from, probe < end ? probe + 1 : end, target);
}

}  // namespace

selected_inverse::selected_inverse(const sparse_ldlt& factor) : factor_(factor) {
  const sparse_ldlt::sparse& L = factor.lower();
  const int n = factor.size();
  const int* start = L.outerIndexPtr();
  const int* row = L.innerIndexPtr();
  const double* l = L.valuePtr();
  // Its entries, and a copy of D.
  const std::size_t entries = static_cast<std::size_t>(start[n]) + 2 * static_cast<std::size_t>(n);
  const Eigen::VectorXd d =
      sized_allocation("the selected inverse of the normal matrix", entries * sizeof(double), [&] {
        diagonal_.assign(static_cast<std::size_t>(n), 0.0);
        below_.assign(static_cast<std::size_t>(start[n]), 0.0);
        return factor.diagonal();
      });
  std::vector<double> sum;
  // Z = D^-1 L^-1 + (I - L^T) Z, column by column from the last: for i > j,
  // Z_ij = -sum_k Z_ik L_kj over the rows k of column j, all of which, with
  // every Z_ik between them, lie on the pattern already formed.
  for (int j = n - 1; j >= 0; --j) {
    const int p0 = start[j], m = start[j + 1] - p0;
    sum.assign(static_cast<std::size_t>(m), 0.0);
    for (int b = 0; b < m; ++b) {
      const int k = row[p0 + b];
      const double lb = l[p0 + b];
      double own = diagonal_[k] * lb;
      const int* q = row + start[k];
      const int* const end = row + start[k + 1];
      for (int a = b + 1; a < m; ++a) {
        q = gallop(q, end, row[p0 + a]);
        const double z = below_[static_cast<std::size_t>(q - row)];
        sum[a] += z * lb;
        own += z * l[p0 + a];
      }
      sum[b] += own;
    }
    double diagonal = 1.0 / d[j];
    for (int a = 0; a < m; ++a) {
      below_[static_cast<std::size_t>(p0 + a)] = -sum[a];
      diagonal += l[p0 + a] * sum[a];
    }
    diagonal_[j] = diagonal;
  }
}

double selected_inverse::element(int i, int j) const {
  const int pi = factor_.position(i), pj = factor_.position(j);
  if (pi == pj) return diagonal_[pi];
  const int low = std::min(pi, pj), high = std::max(pi, pj);
  const sparse_ldlt::sparse& L = factor_.lower();
  const int* const row = L.innerIndexPtr();
  const int* const begin = row + L.outerIndexPtr()[low];
  const int* const end = row + L.outerIndexPtr()[low + 1];
  const int* const at = std::lower_bound(begin, end, high);
  if (at != end && *at == high) return below_[static_cast<std::size_t>(at - row)];
  // Off the pattern: the column of i, which readers of a block hold while they
  // run over j.
  for (const auto& [position, column] : columns_)
    if (position == pi) return column[pj];
  if (columns_.size() == kept_columns) columns_.erase(columns_.begin());
  columns_.emplace_back(pi, factor_.solve_unit_at(pi));
  return columns_.back().second[pj];
}
