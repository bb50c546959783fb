// Forward and back substitution of a factorised profile matrix over a panel of
// right-hand sides. Element for element it does the operations of the plain
// row-by-row substitution, in the same order, so the grouping of rows and
// columns below, the vector width the processor offers and the thread that
// runs a panel leave the bits as they are.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "vorn/engine_threads.h"
#include "vorn/profile_matrix.h"
#include "vorn/vector_clones.h"

namespace {

using lanes4 = double __attribute__((vector_size(32)));
using lanes8 = double __attribute__((vector_size(64)));

template <class T>
constexpr int width = sizeof(T) / sizeof(double);

template <class T>
[[gnu::always_inline]] inline T load(const double* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
[[gnu::always_inline]] inline void store(double* p, const T& value) {
  std::memcpy(p, &value, sizeof value);
}

// The factor as the substitutions read it.
struct factor_view {
  const int* first;
  const std::size_t* address;
  const double* scaled;      // g_rc = l_rc d_c as the elimination formed it
  const double* reciprocal;  // 1/d_r; l_rc = g_rc (1/d_c)
  const double* pivot;
  const unsigned char* zero_terms;  // per row: profile_matrix::zero_g, zero_l
  bool wide_tiles;                  // 32 vector registers to hold a tile
  // g_row(r)[c] is element (r, c), c from first[r].
  const double* g_row(int r) const { return scaled + address[r] - first[r]; }
  // Whether any of rows r0 .. r0 + rows - 1 has a zero term of kind `bit`.
  bool any_zero(int r0, int rows, unsigned char bit) const {
    for (int r = r0; r < r0 + rows; ++r)
      if (zero_terms[r] & bit) return true;
    return false;
  }
};

// Right-hand sides: row r's columns start at x + r * stride.
struct panel {
  double* x;
  std::size_t stride;
  double* at(int r, int j) const { return x + static_cast<std::size_t>(r) * stride + j; }
};

// Rows kept in registers together, a group: each column of an earlier row
// read from the panel then serves all of them. Eight where the processor has
// 32 vector registers, else four.
// Groups passed together over blocks of earlier rows, a band: a block of the
// panel is read from memory once and then serves every group from the cache.
constexpr int band_groups = 8;
constexpr int block_rows = 256;

// Forward pass of rows r0 .. r0 + R - 1 over the V * width<T> columns from j:
// b_r -= g_rc b_c for c ascending (zero g skipped), here for the c from
// `from` to `to` (to <= r0). With `finish`, then the terms of the group's own
// rows and b_r /= d_r. Without `Zeros` the rows have no zero g to test for.
template <int R, int V, class T, bool Zeros>
[[gnu::always_inline]] inline void forward_rows(const factor_view& m, const panel& p, int r0,
                                                int j, int from, int to, bool finish) {
  T b[R][V];
  const double* g[R];
  int first[R];
  int common = from;  // from here on every row of the group has terms
  #pragma GCC unroll 8
  for (int i = 0; i < R; ++i) {
    first[i] = m.first[r0 + i];
    g[i] = m.g_row(r0 + i);
    common = std::max(common, first[i]);
    #pragma GCC unroll 8
    for (int v = 0; v < V; ++v) b[i][v] = load<T>(p.at(r0 + i, j + v * width<T>));
  }
  common = std::min(common, to);
  #pragma GCC unroll 8
  for (int i = 0; i < R; ++i)
    for (int c = std::max(first[i], from); c < common; ++c)
      if (const double gc = g[i][c]; !Zeros || gc != 0.0)
        #pragma GCC unroll 8
        for (int v = 0; v < V; ++v) b[i][v] -= gc * load<T>(p.at(c, j + v * width<T>));
  for (int c = common; c < to; ++c) {
    T bc[V];
    #pragma GCC unroll 8
    for (int v = 0; v < V; ++v) bc[v] = load<T>(p.at(c, j + v * width<T>));
    #pragma GCC unroll 8
    for (int i = 0; i < R; ++i)
      if (const double gc = g[i][c]; !Zeros || gc != 0.0)
        #pragma GCC unroll 8
        for (int v = 0; v < V; ++v) b[i][v] -= gc * bc[v];
  }
  if (finish) {
    // Inside the group, each row reads the finished rows above it.
    #pragma GCC unroll 8
    for (int i = 0; i < R; ++i) {
      #pragma GCC unroll 8
      for (int above = 0; above < i; ++above) {
        if (r0 + above < first[i]) continue;
        if (const double gc = g[i][r0 + above]; !Zeros || gc != 0.0)
          #pragma GCC unroll 8
          for (int v = 0; v < V; ++v) b[i][v] -= gc * b[above][v];
      }
      #pragma GCC unroll 8
      for (int v = 0; v < V; ++v) b[i][v] /= m.pivot[r0 + i];
    }
  }
  #pragma GCC unroll 8
  for (int i = 0; i < R; ++i)
    #pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store(p.at(r0 + i, j + v * width<T>), b[i][v]);
}

// Back pass of rows r0 + R - 1 down to r0 over the V * width<T> columns from
// j: b_k -= l_rk b_r for every k of row r (zero l skipped). With `own`, first
// the terms among the group's rows, which makes them final; then those of the
// k from `from` to `to` (to <= r0). Without `Zeros` the rows have no zero l
// to test for.
template <int R, int V, class T, bool Zeros>
[[gnu::always_inline]] inline void back_rows(const factor_view& m, const panel& p, int r0, int j,
                                             int from, int to, bool own) {
  T b[R][V];
  const double* g[R];
  int first[R];
  int lowest = to, common = from;
  #pragma GCC unroll 8
  for (int i = 0; i < R; ++i) {
    first[i] = m.first[r0 + i];
    g[i] = m.g_row(r0 + i);
    lowest = std::min(lowest, first[i]);
    common = std::max(common, first[i]);
    #pragma GCC unroll 8
    for (int v = 0; v < V; ++v) b[i][v] = load<T>(p.at(r0 + i, j + v * width<T>));
  }
  lowest = std::max(lowest, from);
  common = std::min(common, to);
  if (own) {
    // Top row down.
    #pragma GCC unroll 8
    for (int i = R - 1; i > 0; --i)
      #pragma GCC unroll 8
      for (int below = 0; below < i; ++below) {
        const int k = r0 + below;
        if (k < first[i]) continue;
        if (const double lk = g[i][k] * m.reciprocal[k]; !Zeros || lk != 0.0)
          #pragma GCC unroll 8
          for (int v = 0; v < V; ++v) b[below][v] -= lk * b[i][v];
      }
    #pragma GCC unroll 8
    for (int i = 0; i < R; ++i)
      #pragma GCC unroll 8
      for (int v = 0; v < V; ++v) store(p.at(r0 + i, j + v * width<T>), b[i][v]);
  }
  for (int k = lowest; k < to; ++k) {
    const bool every_row_reaches = k >= common;
    T bk[V];
    #pragma GCC unroll 8
    for (int v = 0; v < V; ++v) bk[v] = load<T>(p.at(k, j + v * width<T>));
    #pragma GCC unroll 8
    for (int i = R - 1; i >= 0; --i) {
      if (!every_row_reaches && k < first[i]) continue;
      if (const double lk = g[i][k] * m.reciprocal[k]; !Zeros || lk != 0.0)
        #pragma GCC unroll 8
        for (int v = 0; v < V; ++v) bk[v] -= lk * b[i][v];
    }
    #pragma GCC unroll 8
    for (int v = 0; v < V; ++v) store(p.at(k, j + v * width<T>), bk[v]);
  }
}

// The two passes as one kind of step over a group of rows, told apart by the
// factor elements they multiply by and whose zeros they leave out.
struct forward_step {
  static constexpr unsigned char zero_bit = profile_matrix::zero_g;
  template <int R, int V, class T, bool Zeros>
  [[gnu::always_inline]] static void rows(const factor_view& m, const panel& p, int r0, int j,
                                          int from, int to, bool finish) {
    forward_rows<R, V, T, Zeros>(m, p, r0, j, from, to, finish);
  }
};

struct back_step {
  static constexpr unsigned char zero_bit = profile_matrix::zero_l;
  template <int R, int V, class T, bool Zeros>
  [[gnu::always_inline]] static void rows(const factor_view& m, const panel& p, int r0, int j,
                                          int from, int to, bool own) {
    back_rows<R, V, T, Zeros>(m, p, r0, j, from, to, own);
  }
};

// The column chunks of a panel w wide: sixteen columns where the registers
// hold them, then eight, then four, then one at a time.
template <class Step, int R, bool Zeros>
[[gnu::always_inline]] inline void over_chunks(const factor_view& m, const panel& p, int r0, int w,
                                               int from, int to, bool flag) {
  int j = 0;
  if (m.wide_tiles)
    for (; j + 16 <= w; j += 16)
      Step::template rows<R, 2, lanes8, Zeros>(m, p, r0, j, from, to, flag);
  for (; j + 8 <= w; j += 8) Step::template rows<R, 1, lanes8, Zeros>(m, p, r0, j, from, to, flag);
  for (; j + 4 <= w; j += 4) Step::template rows<R, 1, lanes4, Zeros>(m, p, r0, j, from, to, flag);
  for (; j < w; ++j) Step::template rows<R, 1, double, Zeros>(m, p, r0, j, from, to, flag);
}

// A step over rows r0 .. r0 + R - 1, testing for zero terms only where the
// rows have some.
template <class Step, int R>
[[gnu::always_inline]] inline void step_group(const factor_view& m, const panel& p, int r0, int w,
                                              int from, int to, bool flag) {
  if (m.any_zero(r0, R, Step::zero_bit))
    over_chunks<Step, R, true>(m, p, r0, w, from, to, flag);
  else
    over_chunks<Step, R, false>(m, p, r0, w, from, to, flag);
}

// Lowest first column of rows from .. to - 1.
int lowest_first(const factor_view& m, int from, int to) {
  return *std::min_element(m.first + from, m.first + to);
}

// Rows from `start` on, their terms from column `terms_from` on.
template <int group_rows>
VORN_VECTOR_CLONES void forward_pass(const factor_view& m, const panel& p, int start,
                                     int terms_from, int n, int w) {
  constexpr int band_rows = band_groups * group_rows;
  int band = start;
  // Bands of whole groups: the terms of rows below the band block by block,
  // ascending, then group by group the terms inside the band and the division.
  for (; band + band_rows <= n; band += band_rows) {
    const int lowest = std::max(terms_from, lowest_first(m, band, band + band_rows));
    for (int c0 = lowest; c0 < band; c0 += block_rows) {
      const int c1 = std::min(c0 + block_rows, band);
      for (int r0 = band; r0 < band + band_rows; r0 += group_rows)
        step_group<forward_step, group_rows>(m, p, r0, w, c0, c1, false);
    }
    for (int r0 = band; r0 < band + band_rows; r0 += group_rows)
      step_group<forward_step, group_rows>(m, p, r0, w, band, r0, true);
  }
  for (; band + group_rows <= n; band += group_rows)
    step_group<forward_step, group_rows>(m, p, band, w, terms_from, band, true);
  for (; band < n; ++band) step_group<forward_step, 1>(m, p, band, w, terms_from, band, true);
}

template <int group_rows>
VORN_VECTOR_CLONES void back_pass(const factor_view& m, const panel& p, int n, int w) {
  constexpr int band_rows = band_groups * group_rows;
  int top = n;  // rows from top up are final
  // The rows above the bands, one at a time, then whole bands from the top:
  // group by group down the band its own terms, then the terms of rows below
  // the band block by block, each block from the band's top group down.
  const int loose = n % group_rows;
  for (; top > n - loose; --top) step_group<back_step, 1>(m, p, top - 1, w, 0, top - 1, true);
  for (; top % band_rows != 0; top -= group_rows)
    step_group<back_step, group_rows>(m, p, top - group_rows, w, 0, top - group_rows, true);
  for (; top > 0; top -= band_rows) {
    const int band = top - band_rows;
    for (int r0 = top - group_rows; r0 >= band; r0 -= group_rows)
      step_group<back_step, group_rows>(m, p, r0, w, band, r0, true);
    for (int k0 = lowest_first(m, band, top); k0 < band; k0 += block_rows)
      for (int r0 = top - group_rows; r0 >= band; r0 -= group_rows)
        step_group<back_step, group_rows>(m, p, r0, w, k0, std::min(k0 + block_rows, band), false);
  }
}

}  // namespace

void profile_matrix::solve_columns(double* x, std::size_t stride, int w,
                                   const std::vector<double>& pivot) const {
  const int n = size();
  const panel p{x, stride};
  auto plus_zero = [](double e) { return e == 0.0 && !std::signbit(e); };

  // Rows above the block's first non-zero stay zero on the way forward, but
  // take the sign of their pivot from the division: written directly, they
  // are the same bits the full pass gives. With a non-finite factor, 0 times
  // it is no longer 0, so the full pass runs.
  int start = 0;
  if (finite_factor_) {
    while (start < n && std::all_of(p.at(start, 0), p.at(start, w), plus_zero)) {
      double* row = p.at(start, 0);
      for (int j = 0; j < w; ++j) row[j] = 0.0 / pivot[start];
      ++start;
    }
  }
  // The terms of those rows subtract a finite factor times a zero: a zero,
  // which leaves every value but -0 as it is. Without a -0 below them, they
  // are left out.
  auto minus_zero = [](double e) { return e == 0.0 && std::signbit(e); };
  bool below_has_minus_zero = false;
  for (int r = start; r < n && !below_has_minus_zero; ++r)
    below_has_minus_zero = std::any_of(p.at(r, 0), p.at(r, w), minus_zero);
  const int terms_from = below_has_minus_zero ? 0 : start;
  const factor_view m{first_.data(), address_.data(),    values_.data(),       reciprocal_.data(),
                      pivot.data(), zero_terms_.data(), engine_wide_vectors()};
  if (m.wide_tiles) {
    forward_pass<8>(m, p, start, terms_from, n, w);
    back_pass<8>(m, p, n, w);
  } else {
    forward_pass<4>(m, p, start, terms_from, n, w);
    back_pass<4>(m, p, n, w);
  }
}
