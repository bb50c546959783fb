#include "vorn/profile_matrix.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>

#include "vorn/engine_threads.h"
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
  scaled_.assign(s, 0.0);
}

void profile_matrix::release() {
  first_ = {};
  address_ = {};
  values_ = {};
  scaled_ = {};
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
  thread_pool pool(std::max(1, std::min(engine_threads(), size())));
  const int failed = factor(pivot, pool);
  if (failed != 0) return failed;
  // Blocks of adjacent columns: short rows of each block stay in cache, and
  // enough blocks are left for the threads to share out evenly.
  const int width = std::clamp(m / (4 * pool.size()), 1, 128);
  const int blocks = (m + width - 1) / width;
  // Blocks in column order: the first ones, with the longest forward pass for
  // unit columns, are handed out first.
  // Each block is solved with its columns side by side in memory: rows of wide
  // right-hand sides lie far apart, and reaching a few columns of each would
  // cost a page per row. The packed copies are reused from block to block
  // (one per thread at most); without memory for one, a block is solved in
  // place.
  const std::size_t packed_size = static_cast<std::size_t>(size()) * width;
  std::vector<std::unique_ptr<double[]>> spare;
  spare.reserve(static_cast<std::size_t>(pool.size()));  // never grows inside a task
  std::mutex spare_mutex;
  pool.run(blocks, [&](int block) {
    const int j0 = block * width;
    const int w = std::min(m, j0 + width) - j0;
    double* in_place = rhs + j0;
    std::unique_ptr<double[]> work;
    {
      std::lock_guard lock(spare_mutex);
      if (!spare.empty()) {
        work = std::move(spare.back());
        spare.pop_back();
      }
    }
    if (!work) {
      try {
        work = std::make_unique_for_overwrite<double[]>(packed_size);
      } catch (const std::bad_alloc&) {
        return solve_columns(in_place, m, w, pivot);
      }
    }
    auto row_of = [](double* x, std::size_t stride, int r) {
      return x + static_cast<std::size_t>(r) * stride;
    };
    const std::size_t packed = static_cast<std::size_t>(w);
    for (int r = 0; r < size(); ++r)
      std::copy_n(row_of(in_place, m, r), w, row_of(work.get(), packed, r));
    solve_columns(work.get(), packed, w, pivot);
    for (int r = 0; r < size(); ++r)
      std::copy_n(row_of(work.get(), packed, r), w, row_of(in_place, m, r));
    std::lock_guard lock(spare_mutex);
    spare.push_back(std::move(work));
  });
  return 0;
}

namespace {

// Progress of one row of a factorisation shared out among threads.
enum row_state : int { row_pending, row_done, row_failed };

}  // namespace

int profile_matrix::factor(std::vector<double>& pivot, thread_pool& pool) {
  const int n = size();
  const double tol = pivot_tolerance();
  double* v = values_.data();
  std::vector<std::atomic<int>> state(static_cast<std::size_t>(n));
  std::atomic<int> first_failed{n};
  std::atomic<bool> finite{true};

  // Row by row: the row's elements become l_rc, its diagonal 1/d_r, and
  // g_rc = l_rc d_c as it was formed goes to `scaled_` for the forward pass.
  // Rows are handed out in order and a row waits for each earlier row it
  // reads, so every element is formed by the same operations whatever the
  // thread count.
  pool.run(n, [&](int r) {
    auto settle = [&](row_state outcome) {
      if (outcome == row_failed) {
        int lowest = first_failed.load();
        while (r < lowest && !first_failed.compare_exchange_weak(lowest, r)) {}
      }
      state[r].store(outcome, std::memory_order_release);
      state[r].notify_all();
    };
    // A row past a failed one is left as it is, as one thread would leave it.
    if (first_failed.load() < r) return settle(row_failed);
    const int fr = first_[r];
    double* row = v + address_[r] - fr;  // row[c] is element (r, c)
    double* g_row = scaled_.data() + address_[r] - fr;
    bool row_finite = true;
    for (int c = fr; c < r; ++c) {
      int ready;
      while ((ready = state[c].load(std::memory_order_acquire)) == row_pending)
        state[c].wait(row_pending, std::memory_order_acquire);
      if (ready == row_failed) return settle(row_failed);
      const double* crow = v + address_[c] - first_[c];
      double g = row[c];
      for (int k = std::max(first_[c], fr); k < c; ++k)
        if (crow[k] != 0.0) g -= g_row[k] * crow[k];
      g_row[c] = g;
      row_finite &= std::isfinite(g);
      row[c] = g * crow[c];
    }
    if (!row_finite) finite.store(false);
    double d = row[r];
    for (int k = fr; k < r; ++k)
      if (row[k] != 0.0) d -= g_row[k] * row[k];
    pivot[r] = d;
    if (!(std::fabs(d) >= tol)) return settle(row_failed);  // a NaN pivot fails too
    row[r] = 1.0 / d;
    settle(row_done);
  });
  finite_scaled_ = finite.load();
  const int failed = first_failed.load();
  return failed < n ? failed + 1 : 0;
}

void profile_matrix::solve_columns(double* x, std::size_t stride, int w,
                                   const std::vector<double>& pivot) const {
  const int n = size();
  const double* v = values_.data();
  auto x_row = [&](int r) { return x + static_cast<std::size_t>(r) * stride; };
  auto plus_zero = [](double e) { return e == 0.0 && !std::signbit(e); };

  // Rows above the block's first non-zero stay zero on the way forward, but
  // take the sign of their pivot from the division: written directly, they
  // are the same bits the full pass gives. With a non-finite factor, 0 times
  // it is no longer 0, so the full pass runs.
  int start = 0;
  if (finite_scaled_) {
    while (start < n && std::all_of(x_row(start), x_row(start) + w, plus_zero)) {
      double* br = x_row(start);
      for (int j = 0; j < w; ++j) br[j] = 0.0 / pivot[start];
      ++start;
    }
  }
  for (int r = start; r < n; ++r) {
    const int fr = first_[r];
    const double* g_row = scaled_.data() + address_[r] - fr;
    double* br = x_row(r);
    for (int c = fr; c < r; ++c) {
      const double g = g_row[c];
      if (g == 0.0) continue;
      const double* bc = x_row(c);
      for (int j = 0; j < w; ++j) br[j] -= g * bc[j];
    }
    for (int j = 0; j < w; ++j) br[j] /= pivot[r];
  }
  for (int r = n - 1; r >= 0; --r) {
    const int fr = first_[r];
    const double* row = v + address_[r] - fr;
    const double* br = x_row(r);
    for (int k = fr; k < r; ++k) {
      if (row[k] == 0.0) continue;
      double* bk = x_row(k);
      for (int j = 0; j < w; ++j) bk[j] -= row[k] * br[j];
    }
  }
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
