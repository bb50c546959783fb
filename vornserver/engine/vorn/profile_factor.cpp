// The root-free Cholesky of a profile matrix on the engine's threads. Element
// for element it does the operations of the plain row-by-row elimination, in
// the same order, so its bits depend neither on the thread count nor on how
// the loops below group rows and columns.

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "vorn/engine_threads.h"
#include "vorn/profile_matrix.h"
#include "vorn/scratch_buffers.h"
#include "vorn/thread_pool.h"
#include "vorn/vector_clones.h"

namespace {

// Progress of one row of a factorisation shared out among threads.
enum row_state : int { row_pending, row_done, row_failed };

// Rows factorised together, one per vector lane: an element of an earlier row
// read once serves all of them. Eight where the processor has the 32 vector
// registers of AVX-512, else four.
template <int Rows>
struct lane_types;
template <>
struct lane_types<4> {
  using values = double __attribute__((vector_size(32)));
  using bits = std::int64_t __attribute__((vector_size(32)));
};
template <>
struct lane_types<8> {
  using values = double __attribute__((vector_size(64)));
  using bits = std::int64_t __attribute__((vector_size(64)));
};
constexpr int widest_group = 8;

// Columns of the group formed side by side: each column's sums are a chain of
// subtractions, and one chain alone waits on every subtraction's latency.
constexpr int column_batch = 4;

// `terms` where `keep` is set, +0 elsewhere: subtracting +0 leaves every value
// as it was, -0 and NaN included, which is what skipping a term does.
template <class Values, class Bits>
[[gnu::always_inline]] inline Values kept(Values terms, Bits keep) {
  return reinterpret_cast<Values>(reinterpret_cast<Bits>(terms) & keep);
}

// What the groups of one factorisation share. Row r's elements become
// g_rc = l_rc d_c as it is formed, its diagonal 1/d_r; l_rc is g_rc (1/d_c)
// wherever it is needed, the very product the elimination forms.
struct factor_job {
  int n;
  double tolerance;
  const int* first;
  const std::size_t* address;
  double* values;  // g_rc below the diagonal and 1/d_r on it, once factorised
  double* reciprocal;  // 1/d_r
  double* pivot;
  unsigned char* zero_terms;  // per row: zero_g and zero_l bits
  std::atomic<int>* state;
  std::atomic<int>* first_failed;
  std::atomic<bool>* finite;
  scratch_buffers* transposed;  // 2 (n + widest_group) lanes of a group

  // base(array, r)[c] is element (r, c), c from first[r].
  double* base(double* array, int r) const { return array + address[r] - first[r]; }
  // Sequentially consistent on both sides: the library's notify wakes only
  // when it sees a waiter registered, and a release store followed by that
  // check may be reordered against the waiter's registration and load, which
  // loses the wakeup and leaves the waiter asleep for good.
  void settle(int r, row_state outcome) const {
    state[r].store(outcome, std::memory_order_seq_cst);
    state[r].notify_all();
  }
  // Rows from `from` to `end` fail; the lowest failed row is kept.
  void fail(int from, int end) const {
    int lowest = first_failed->load();
    while (from < lowest && !first_failed->compare_exchange_weak(lowest, from)) {}
    for (int r = from; r < end; ++r) settle(r, row_failed);
  }
  // Waits for row c: true once it is factorised, false if it failed.
  bool ready(int c) const {
    int now;
    while ((now = state[c].load(std::memory_order_seq_cst)) == row_pending)
      state[c].wait(row_pending, std::memory_order_seq_cst);
    return now == row_done;
  }
};

// Rows r0 .. r0 + group_rows - 1, as far as there are rows. Every row waits
// for each earlier row it reads, so every element is formed by the same
// operations whatever the thread count and group size.
template <int group_rows>
VORN_VECTOR_CLONES void factor_group(const factor_job& job, int r0) {
  using lanes = typename lane_types<group_rows>::values;
  using lane_bits = typename lane_types<group_rows>::bits;
  const int n = job.n;
  const int rows = std::min(group_rows, n - r0);
  // A row past a failed one is left as it is, as one thread would leave it.
  if (job.first_failed->load() < r0) return job.fail(r0, r0 + rows);

  double* row[group_rows];
  lane_bits first_of{};  // lanes past the group's rows never take a term
  int lowest = r0, highest = 0;
  for (int i = 0; i < group_rows; ++i) {
    if (i >= rows) {
      first_of[i] = n;
      continue;
    }
    row[i] = job.base(job.values, r0 + i);
    first_of[i] = job.first[r0 + i];
    lowest = std::min(lowest, job.first[r0 + i]);
    highest = std::max(highest, job.first[r0 + i]);
  }
  const int masked_until = std::min(highest, r0);  // below it, some lanes lack the element
  // The lanes' g_rk and l_rk side by side, element k at [k - lowest]; l is 0
  // where a row lacks the element.
  scratch_buffers::loan loan = job.transposed->borrow();
  lanes* const g_of = reinterpret_cast<lanes*>(loan.data());
  lanes* const l_of = g_of + (n + widest_group);
  std::fill(g_of, g_of + (r0 + group_rows - lowest), lanes{});
  std::fill(l_of, l_of + (r0 + group_rows - lowest), lanes{});
  auto g_at = [&](int k) -> lanes& { return g_of[k - lowest]; };
  auto l_at = [&](int k) -> lanes& { return l_of[k - lowest]; };
  auto has_element = [&](int k) __attribute__((always_inline)) {
    return lane_bits{} + k >= first_of;
  };
  bool rows_finite = true;
  unsigned char zero_terms[group_rows] = {};
  auto note_terms = [&](int i, double g, double l) __attribute__((always_inline)) {
    rows_finite &= std::isfinite(g);
    if (g == 0.0) zero_terms[i] |= profile_matrix::zero_g;
    if (l == 0.0) zero_terms[i] |= profile_matrix::zero_l;
  };

  // Rows r0 to `end` are factorised.
  auto finish_rows = [&](int end) {
    for (int r = r0; r < end; ++r) {
      job.zero_terms[r] = zero_terms[r - r0];
      job.settle(r, row_done);
    }
  };

  const double* const reciprocal = job.reciprocal;
  // g_rc = a_rc - sum of g_rk l_ck, k ascending from max(first c, first r),
  // terms with l_ck = 0 skipped: here the terms of k from `from` to `to`,
  // with crow[k] = g_ck.
  auto subtract_terms = [&](lanes sum, const double* crow, int from, int to)
                            __attribute__((always_inline)) {
    for (int k = from; k < std::min(to, masked_until); ++k)
      if (const double l = crow[k] * reciprocal[k]; l != 0.0)
        sum -= kept(g_at(k) * l, has_element(k));
    for (int k = std::max(from, masked_until); k < to; ++k)
      if (const double l = crow[k] * reciprocal[k]; l != 0.0) sum -= g_at(k) * l;
    return sum;
  };
  // Column c's sums are complete: they become the lanes' g_rc and l_rc.
  auto settle_column = [&](int c, lanes sum) __attribute__((always_inline)) {
    const lanes l = sum * reciprocal[c];
    g_at(c) = sum;
    l_at(c) = kept(l, has_element(c));
    for (int i = 0; i < rows; ++i) {
      if (c < first_of[i]) continue;
      row[i][c] = sum[i];
      note_terms(i, sum[i], l[i]);
    }
  };
  auto element_lanes = [&](int c) __attribute__((always_inline)) {
    lanes a{};
    for (int i = 0; i < rows; ++i)
      if (c >= first_of[i]) a[i] = row[i][c];
    return a;
  };

  // The terms of k from each column's start up to `to` for `count` columns
  // side by side (crow[q][k] = g_ck); those from the latest start on run
  // together when there is a whole batch. Without `zeros`, no l of these
  // columns is 0.
  auto batch_terms = [&](lanes* sum, const double* const* crow, const int* start, int count,
                         int to, bool zeros) __attribute__((always_inline)) {
    int common = lowest;
    for (int q = 0; q < count; ++q) common = std::max(common, start[q]);
    common = std::min(common, to);
    for (int q = 0; q < count; ++q) sum[q] = subtract_terms(sum[q], crow[q], start[q], common);
    if (count < column_batch) {
      for (int q = 0; q < count; ++q) sum[q] = subtract_terms(sum[q], crow[q], common, to);
      return;
    }
    for (int k = common; k < std::min(to, masked_until); ++k) {
      const lanes gk = g_at(k);
      const lane_bits keep = has_element(k);
      #pragma GCC unroll 4
      for (int q = 0; q < column_batch; ++q)
        if (const double l = crow[q][k] * reciprocal[k]; l != 0.0) sum[q] -= kept(gk * l, keep);
    }
    const int unmasked = std::max(common, masked_until);
    if (zeros) {
      for (int k = unmasked; k < to; ++k) {
        const lanes gk = g_at(k);
        #pragma GCC unroll 4
        for (int q = 0; q < column_batch; ++q)
          if (const double l = crow[q][k] * reciprocal[k]; l != 0.0) sum[q] -= gk * l;
      }
    } else {
      for (int k = unmasked; k < to; ++k) {
        const lanes gk = g_at(k);
        #pragma GCC unroll 4
        for (int q = 0; q < column_batch; ++q) sum[q] -= gk * (crow[q][k] * reciprocal[k]);
      }
    }
  };

  // Columns of earlier rows, in batches: the terms below each batch side by
  // side, then each column's terms inside its batch, in order.
  for (int c0 = lowest; c0 < r0;) {
    const int batch = std::min(column_batch, r0 - c0);
    const double* crow[column_batch];
    lanes sum[column_batch];
    int start[column_batch];
    bool zeros = false;
    for (int q = 0; q < batch; ++q) {
      const int c = c0 + q;
      if (!job.ready(c)) return job.fail(r0, r0 + rows);
      crow[q] = job.base(job.values, c);
      sum[q] = element_lanes(c);
      start[q] = std::max(job.first[c], lowest);
      zeros |= (job.zero_terms[c] & profile_matrix::zero_l) != 0;
    }
    batch_terms(sum, crow, start, batch, c0, zeros);
    for (int q = 0; q < batch; ++q) {
      const int c = c0 + q;
      settle_column(c, subtract_terms(sum[q], crow[q], std::max(start[q], c0), c));
    }
    c0 += batch;
  }

  // The group's own columns r0 .. r0 + rows - 2, as the later rows of the
  // group read them: their terms of k below the group side by side now (each
  // row's g there is final), the rest once each row inside is factorised.
  lanes own[group_rows];
  for (int i0 = 0; i0 + 1 < rows; i0 += column_batch) {
    const int batch = std::min(column_batch, rows - 1 - i0);
    const double* crow[column_batch];
    int start[column_batch];
    bool zeros = false;
    for (int q = 0; q < batch; ++q) {
      const int i = i0 + q, c = r0 + i;
      lanes a{};
      for (int j = i + 1; j < rows; ++j)
        if (c >= first_of[j]) a[j] = row[j][c];
      own[i] = a;
      crow[q] = row[i];
      start[q] = std::max(job.first[c], lowest);
      zeros |= (zero_terms[i] & profile_matrix::zero_l) != 0;
    }
    batch_terms(own + i0, crow, start, batch, r0, zeros);
  }

  // The pivots, d_r = a_rr - sum of g_rk l_rk, terms with l_rk = 0 skipped:
  // below the group side by side, then row by row inside the group, each row
  // before the later rows' column that reads it.
  lanes d{};
  for (int i = 0; i < rows; ++i) d[i] = row[i][r0 + i];
  for (int k = lowest; k < r0; ++k) {
    const lanes l = l_at(k);
    d -= kept(g_at(k) * l, l != 0.0);
  }
  for (int i = 0; i < rows; ++i) {
    const int r = r0 + i;
    double d_r = d[i];
    for (int k = std::max(r0, static_cast<int>(first_of[i])); k < r; ++k)
      if (const double l = l_at(k)[i]; l != 0.0) d_r -= g_at(k)[i] * l;
    job.pivot[r] = d_r;
    if (!(std::fabs(d_r) >= job.tolerance)) {  // a NaN pivot fails too
      if (!rows_finite) job.finite->store(false);
      finish_rows(r);
      return job.fail(r, r0 + rows);
    }
    row[i][r] = job.reciprocal[r] = 1.0 / d_r;
    // Column r of the later rows of the group.
    for (int j = i + 1; j < rows; ++j) {
      if (r < first_of[j]) continue;
      double g = own[i][j];
      for (int k = std::max({r0, job.first[r], static_cast<int>(first_of[j])}); k < r; ++k)
        if (const double l = l_at(k)[i]; l != 0.0) g -= g_at(k)[j] * l;
      g_at(r)[j] = g;
      row[j][r] = g;
      l_at(r)[j] = g * reciprocal[r];
      note_terms(j, g, l_at(r)[j]);
    }
  }
  if (!rows_finite) job.finite->store(false);
  finish_rows(r0 + rows);
}

}  // namespace

int profile_matrix::factor(std::vector<double>& pivot, thread_pool& pool) {
  const int n = size();
  std::vector<std::atomic<int>> state(static_cast<std::size_t>(n));
  std::atomic<int> first_failed{n};
  std::atomic<bool> finite{true};
  const int group_rows = engine_wide_vectors() ? 8 : 4;
  scratch_buffers transposed(2 * static_cast<std::size_t>(n + widest_group) * group_rows);
  const factor_job job{n,
                       pivot_tolerance(),
                       first_.data(),
                       address_.data(),
                       values_.data(),
                       reciprocal_.data(),
                       pivot.data(),
                       zero_terms_.data(),
                       state.data(),
                       &first_failed,
                       &finite,
                       &transposed};
  pool.run(
      (n + group_rows - 1) / group_rows,
      [&](int group) {
        if (group_rows == 8)
          factor_group<8>(job, group * 8);
        else
          factor_group<4>(job, group * 4);
      },
      // Later groups wait for these rows: they must learn that none will come.
      [&](int group) { job.fail(group * group_rows, std::min(n, (group + 1) * group_rows)); });
  finite_factor_ = finite.load();
  const int failed = first_failed.load();
  return failed < n ? failed + 1 : 0;
}
