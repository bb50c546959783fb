#include "vorn/profile_matrix.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <tuple>
#include <utility>

#include "vorn/engine_threads.h"
#include "vorn/scratch_buffers.h"
#include "vorn/thread_pool.h"

void profile_matrix::shape(const std::vector<int>& first) {
  first_ = first;
  address_.assign(first.size() + 1, 0);
  std::size_t s = 0;
  for (std::size_t r = 0; r < first.size(); ++r) {
    address_[r] = s;
    s += r - static_cast<std::size_t>(first[r]) + 1;
  }
  address_[first.size()] = s;
  values_.assign(s, 0.0);
  reciprocal_.assign(first.size(), 0.0);
  zero_terms_.assign(first.size(), 0);
}

void profile_matrix::release() {
  first_ = {};
  address_ = {};
  values_ = {};
  reciprocal_ = {};
  zero_terms_ = {};
}

void profile_matrix::zero() { std::fill(values_.begin(), values_.end(), 0.0); }

double profile_matrix::get(int row, int column) const {
  if (column > row) std::swap(row, column);
  return column < first_[row] ? 0.0 : values_[address(row, column)];
}

bool profile_matrix::add(int row, int column, double value) {
  if (column > row) std::swap(row, column);
  if (column < first_[row]) return value == 0.0;
  values_[address(row, column)] += value;
  return true;
}

bool profile_matrix::set(int row, int column, double value) {
  if (column > row) std::swap(row, column);
  if (column < first_[row]) return value == 0.0;
  values_[address(row, column)] = value;
  return true;
}

double profile_matrix::pivot_tolerance() const {
  double largest = 0.0;
  for (int r = 0; r < size(); ++r) largest = std::max(largest, std::fabs(values_[address_[r]]));
  if (largest < 1.0) return 1e-18;
  if (largest < 10.0) return 1e-17;
  if (largest < 100.0) return 1e-16;
  if (largest < 1000.0) return 1e-15;
  return 1e-14;
}

int profile_matrix::factor_solve(double* rhs, int m, std::vector<double>& pivot) {
  return factor_then_solve(rhs, m, false, pivot);
}

int profile_matrix::factor_invert(double* inverse, std::vector<double>& pivot) {
  return factor_then_solve(inverse, size(), true, pivot);
}

int profile_matrix::factor_then_solve(double* x, int m, bool unit_columns,
                                      std::vector<double>& pivot) {
  thread_pool pool(std::max(1, std::min(engine_threads(), size())));
  const int failed = factor(pivot, pool);
  if (failed != 0) return failed;
  // Without unknowns or right-hand sides there is nothing to solve.
  if (size() == 0 || m < 1) return 0;
  // Blocks of adjacent columns, a multiple of the substitution's eight-column
  // chunk where there are enough: short rows of each block stay in cache, and
  // enough blocks are left for the threads to share out evenly. Blocks go in
  // column order: the first ones, with the longest forward pass for unit
  // columns, are handed out first.
  const int width = std::clamp(m / (4 * pool.size()) / 8 * 8, std::min(m, 8), 64);
  const int blocks = (m + width - 1) / width;
  const int n = size();
  auto row_of = [](double* block, std::size_t stride, int r) {
    return block + static_cast<std::size_t>(r) * stride;
  };
  // Unit column j0 + j of a block w wide, rows at `stride`.
  auto write_unit_columns = [&](double* block, std::size_t stride, int j0, int w) {
    for (int r = 0; r < n; ++r) {
      double* row = row_of(block, stride, r);
      std::fill_n(row, w, 0.0);
      if (r >= j0 && r < j0 + w) row[r - j0] = 1.0;
    }
  };
  // Each block is solved with its columns side by side in memory: rows of wide
  // right-hand sides lie far apart, and reaching a few columns of each would
  // cost a page per row. Without memory for that copy, a block is solved in
  // place.
  scratch_buffers packed(static_cast<std::size_t>(n) * width);
  pool.run(blocks, [&](int block) {
    const int j0 = block * width;
    const int w = std::min(m, j0 + width) - j0;
    double* in_place = x + j0;
    try {
      scratch_buffers::loan work = packed.borrow();
      const std::size_t stride = static_cast<std::size_t>(w);
      if (unit_columns) {
        write_unit_columns(work.data(), stride, j0, w);
      } else {
        for (int r = 0; r < n; ++r)
          std::copy_n(row_of(in_place, m, r), w, row_of(work.data(), stride, r));
      }
      solve_columns(work.data(), stride, w, pivot);
      for (int r = 0; r < n; ++r)
        std::copy_n(row_of(work.data(), stride, r), w, row_of(in_place, m, r));
    } catch (const std::bad_alloc&) {
      if (unit_columns) write_unit_columns(in_place, m, j0, w);
      solve_columns(in_place, m, w, pivot);
    }
  });
  return 0;
}

int profile_matrix::exchange(int i, int j) {
  if (i >= j) return -1;
  const int n = size();
  auto moved = [&](int k) { return k == i ? j : k == j ? i : k; };
  // Every element in row or column i or j takes the value of its image under
  // the interchange; collected first, written after.
  std::vector<std::tuple<int, int, double>> updates;
  updates.reserve(2 * static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    for (int x : {i, j}) {
      if (x == j && k == i) continue;  // (i, j) once
      updates.emplace_back(k, x, get(moved(k), moved(x)));
    }
  }
  for (const auto& [row, column, value] : updates) {
    const int r = std::max(row, column), c = std::min(row, column);
    if (c < first_[r] && value != 0.0) return -1;
  }
  for (const auto& [row, column, value] : updates) set(row, column, value);
  return 0;
}
