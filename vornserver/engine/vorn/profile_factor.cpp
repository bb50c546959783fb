// The root-free Cholesky of a profile matrix, row by row on the engine's
// threads. Element for element it does the operations of the plain row-by-row
// elimination, in the same order, so its bits do not depend on the thread count
// nor on how the loops below are grouped.

#include <algorithm>
#include <atomic>
#include <cmath>

#include "vorn/profile_matrix.h"
#include "vorn/thread_pool.h"

namespace {

// Progress of one row of a factorisation shared out among threads.
enum row_state : int { row_pending, row_done, row_failed };

// Columns of one row formed side by side: each column's sum is a chain of
// subtractions, and one chain alone waits on every subtraction's latency.
constexpr int column_lanes = 8;

// g * l, or +0 where l is 0: subtracting +0 leaves every value as it was, -0
// and NaN included, which is what skipping the term does.
inline double term(double g, double l) {
  const double product = g * l;
  return l != 0.0 ? product : 0.0;
}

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
    auto ready = [&](int c) {
      int s;
      while ((s = state[c].load(std::memory_order_acquire)) == row_pending)
        state[c].wait(row_pending, std::memory_order_acquire);
      return s == row_done;
    };
    // A row past a failed one is left as it is, as one thread would leave it.
    if (first_failed.load() < r) return settle(row_failed);
    const int fr = first_[r];
    double* row = v + address_[r] - fr;  // row[c] is element (r, c)
    double* g_row = scaled_.data() + address_[r] - fr;
    auto l_row = [&](int c) { return v + address_[c] - first_[c]; };  // l_row(c)[k]: (c, k)
    bool row_finite = true;
    auto settle_column = [&](int c, double g) {
      g_row[c] = g;
      row_finite &= std::isfinite(g);
      row[c] = g * l_row(c)[c];
    };

    // g_rc = a_rc - sum of g_rk l_ck over k from max(first c, first r) up.
    // Columns go in groups: first the terms of k below the group, the
    // columns' sums side by side, then the group's own triangle in order.
    for (int c0 = fr; c0 < r; c0 += column_lanes) {
      const int lanes = std::min(column_lanes, r - c0);
      for (int i = 0; i < lanes; ++i)
        if (!ready(c0 + i)) return settle(row_failed);
      double g[column_lanes];
      const double* crow[column_lanes];
      int lowest[column_lanes];
      int common = fr;  // from here on every column of the group has terms
      for (int i = 0; i < lanes; ++i) {
        const int c = c0 + i;
        g[i] = row[c];
        crow[i] = l_row(c);
        lowest[i] = std::max(first_[c], fr);
        common = std::max(common, lowest[i]);
      }
      common = std::min(common, c0);
      for (int i = 0; i < lanes; ++i)
        for (int k = lowest[i]; k < common; ++k) g[i] -= term(g_row[k], crow[i][k]);
      if (lanes == column_lanes) {
        for (int k = common; k < c0; ++k) {
          const double gk = g_row[k];
#pragma GCC unroll 8
          for (int i = 0; i < column_lanes; ++i) g[i] -= term(gk, crow[i][k]);
        }
      } else {
        for (int i = 0; i < lanes; ++i)
          for (int k = common; k < c0; ++k) g[i] -= term(g_row[k], crow[i][k]);
      }
      for (int i = 0; i < lanes; ++i) {
        const int c = c0 + i;
        for (int k = std::max(lowest[i], c0); k < c; ++k) g[i] -= term(g_row[k], crow[i][k]);
        settle_column(c, g[i]);
      }
    }
    if (!row_finite) finite.store(false);
    double d = row[r];
    for (int k = fr; k < r; ++k) d -= term(g_row[k], row[k]);
    pivot[r] = d;
    if (!(std::fabs(d) >= tol)) return settle(row_failed);  // a NaN pivot fails too
    row[r] = 1.0 / d;
    settle(row_done);
  });
  finite_scaled_ = finite.load();
  const int failed = first_failed.load();
  return failed < n ? failed + 1 : 0;
}
