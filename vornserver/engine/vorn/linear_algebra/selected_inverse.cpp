#include "vorn/selected_inverse.h"

#include <cblas.h>

#include <algorithm>
#include <cstddef>
#include <stdexcept>

#include "linear_algebra/gallop.h"
#include "project/fault_points.h"
#include "vorn/sparse_ldlt.h"

namespace {

// Columns kept for elements off the pattern: enough for the cross blocks of
// two points or a block of several exported points.
constexpr std::size_t kept_columns = 16;

}  // namespace

selected_inverse::selected_inverse(const sparse_ldlt& factor)
    : factor_(factor),
      blocks_(factor.blocks()),
      leading_(factor.leading()),
      trailing_(factor.trailing()) {
  const std::size_t t = static_cast<std::size_t>(trailing_);
  const std::size_t m = static_cast<std::size_t>(leading_);
  std::size_t values = 0;
  for (std::size_t s = 0; s < blocks_.count; ++s)
    values += (static_cast<std::size_t>(blocks_.height(s)) + t) *
              static_cast<std::size_t>(blocks_.columns(s));
  // The blocks, the trailing rows of the factor and the trailing block, the
  // supernode of each position and where each block starts.
  const std::size_t bytes = (values + m * t + t * t) * sizeof(double) + m * sizeof(int) +
                            (blocks_.count + 1) * sizeof(std::size_t);
  std::vector<double> coupling_factor;
  sized_allocation("the selected inverse of the normal matrix", bytes, [&] {
    inverse_.assign(values, 0.0);
    start_.assign(blocks_.count + 1, 0);
    supernode_.assign(m, 0);
    coupling_factor = factor.coupling_factor();
    trailing_block_ = factor.trailing_inverse();
  });
  for (std::size_t s = 0; s < blocks_.count; ++s) {
    start_[s + 1] = start_[s] + (static_cast<std::size_t>(blocks_.height(s)) + t) *
                                    static_cast<std::size_t>(blocks_.columns(s));
    for (int j = blocks_.first[s]; j < blocks_.first[s + 1]; ++j)
      supernode_[static_cast<std::size_t>(j)] = static_cast<int>(s);
  }
  // From the last supernode to the first, each from the blocks after it.
  std::vector<double> work;
  for (std::size_t s = blocks_.count; s-- > 0;) invert_supernode(s, coupling_factor, work);
}

// With G_JJ the supernode's diagonal block and G_RJ its rows below (the
// trailing rows last), U = G_RJ G_JJ^-1:
//   Z_RJ = -Z_RR U,   Z_JJ = G_JJ^-T G_JJ^-1 - U^T Z_RJ,
// where every element of Z_RR lies in the blocks of later supernodes.
void selected_inverse::invert_supernode(std::size_t s, const std::vector<double>& coupling_factor,
                                        std::vector<double>& work) {
  const int columns = blocks_.columns(s), height = blocks_.height(s), t = trailing_;
  const int below = height - columns + t;
  const int first = blocks_.first[s];
  const int* const rows = blocks_.rows + blocks_.row_start[s];
  const double* const g = blocks_.values + blocks_.value_start[s];
  const int ld = height + t;
  double* const z = inverse_.data() + start_[s];
  const auto size = [](int a, int b) { return static_cast<std::size_t>(a) * static_cast<std::size_t>(b); };
  work.assign(size(below, columns) + size(below, below) + size(columns, columns), 0.0);
  double* const u = work.data();
  double* const zrr = u + size(below, columns);
  double* const inverse_jj = zrr + size(below, below);

  // Position of row r below the diagonal block.
  const auto position_below = [&](int r) {
    return r < height - columns ? rows[columns + r] : leading_ + (r - (height - columns));
  };
  for (int k = 0; k < columns; ++k) {
    double* const out = u + size(k, below);
    for (int r = 0; r < height - columns; ++r) out[r] = g[size(k, height) + columns + r];
    for (int a = 0; a < t; ++a)
      out[height - columns + a] = coupling_factor[size(a, leading_) + first + k];
  }
  for (int c = 0; c < below; ++c) {
    const int pc = position_below(c);
    double* const out = zrr + size(c, below);
    if (pc >= leading_) {
      for (int r = c; r < below; ++r)
        out[r] = trailing_block_[size(pc - leading_, t) + (position_below(r) - leading_)];
      continue;
    }
    const std::size_t s2 = static_cast<std::size_t>(supernode_[pc]);
    const int k2 = pc - blocks_.first[s2], height2 = blocks_.height(s2);
    const int* const rows2 = blocks_.rows + blocks_.row_start[s2];
    const double* const column = inverse_.data() + start_[s2] + size(k2, height2 + t);
    const int* q = rows2 + k2;
    for (int r = c; r < below; ++r) {
      const int pr = position_below(r);
      if (pr >= leading_) {
        out[r] = column[height2 + pr - leading_];
        continue;
      }
      q = gallop(q, rows2 + height2, pr, [](int row) { return row; });
      if (q == rows2 + height2 || *q != pr)
        throw std::logic_error("the factor's pattern is not closed");
      out[r] = column[q - rows2];
    }
  }
  if (below > 0) {
    cblas_dtrsm(CblasColMajor, CblasRight, CblasLower, CblasNoTrans, CblasNonUnit, below, columns,
                1.0, g, height, u, below);
    cblas_dsymm(CblasColMajor, CblasLeft, CblasLower, below, columns, -1.0, zrr, below, u, below,
                0.0, z + columns, ld);
  }
  for (int k = 0; k < columns; ++k) inverse_jj[size(k, columns) + k] = 1.0;
  cblas_dtrsm(CblasColMajor, CblasLeft, CblasLower, CblasNoTrans, CblasNonUnit, columns, columns,
              1.0, g, height, inverse_jj, columns);
  cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, columns, columns, columns, 1.0, inverse_jj,
              columns, inverse_jj, columns, 0.0, z, ld);
  if (below > 0)
    cblas_dgemm(CblasColMajor, CblasTrans, CblasNoTrans, columns, columns, below, -1.0, u, below,
                z + columns, ld, 1.0, z, ld);
}

const double* selected_inverse::stored(int low, int high) const {
  const int t = trailing_;
  if (low >= leading_)
    return trailing_block_.data() + static_cast<std::size_t>(low - leading_) * t + (high - leading_);
  const std::size_t s = static_cast<std::size_t>(supernode_[low]);
  const int k = low - blocks_.first[s], height = blocks_.height(s);
  const int* const rows = blocks_.rows + blocks_.row_start[s];
  const double* const column =
      inverse_.data() + start_[s] + static_cast<std::size_t>(k) * (height + t);
  if (high >= leading_) return column + height + (high - leading_);
  const int* const at = std::lower_bound(rows + k, rows + height, high);
  return at != rows + height && *at == high ? column + (at - rows) : nullptr;
}

double selected_inverse::element(int i, int j) const {
  const int pi = factor_.position(i), pj = factor_.position(j);
  if (const double* z = stored(std::min(pi, pj), std::max(pi, pj))) return *z;
  // Off the pattern: the column of i, which readers of a block hold while they
  // run over j.
  for (const auto& [position, column] : columns_)
    if (position == pi) return column[pj];
  if (columns_.size() == kept_columns) columns_.erase(columns_.begin());
  columns_.emplace_back(pi, factor_.solve_unit_at(pi));
  return columns_.back().second[pj];
}
