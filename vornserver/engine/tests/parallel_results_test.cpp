// Parallel loops give the very bits one thread gives: the profile solver's
// columns against a plain one-thread elimination, and whole least-squares runs
// with statistics on 1 and 8 threads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "synthetic_network.h"
#include "vorn/engine_threads.h"
#include "vorn/jordan_solution.h"
#include "vorn/profile_matrix.h"
#include "vorn/vorn.h"

namespace engine_test {
namespace {

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Restores the thread setting a test changed.
class Threads : public EngineTest {
protected:
  void TearDown() override {
    set_engine_threads(0);
    set_engine_wide_vectors(true);
    EngineTest::TearDown();
  }
};

// Root-free Cholesky with every right-hand side carried along row by row, on
// a dense lower triangle: the order of operations a sequential profile
// elimination has, written independently.
std::vector<double> eliminate_row_by_row(const profile_matrix& m, std::vector<double> rhs,
                                         int columns) {
  const int n = m.size();
  std::vector<double> l(static_cast<std::size_t>(n) * n, 0.0), g(n), d(n);
  auto at = [&](int r, int c) -> double& { return l[static_cast<std::size_t>(r) * n + c]; };
  auto b = [&](int r, int j) -> double& { return rhs[static_cast<std::size_t>(r) * columns + j]; };
  for (int r = 0; r < n; ++r) {
    for (int c = m.first(r); c < r; ++c) {
      double gc = m.get(r, c);
      for (int k = std::max(m.first(c), m.first(r)); k < c; ++k)
        if (at(c, k) != 0.0) gc -= g[k] * at(c, k);
      g[c] = gc;
      at(r, c) = gc * (1.0 / d[c]);
      if (gc != 0.0)
        for (int j = 0; j < columns; ++j) b(r, j) -= gc * b(c, j);
    }
    d[r] = m.get(r, r);
    for (int k = m.first(r); k < r; ++k)
      if (at(r, k) != 0.0) d[r] -= g[k] * at(r, k);
    for (int j = 0; j < columns; ++j) b(r, j) /= d[r];
  }
  for (int r = n - 1; r >= 0; --r)
    for (int k = m.first(r); k < r; ++k)
      if (at(r, k) != 0.0)
        for (int j = 0; j < columns; ++j) b(k, j) -= at(r, k) * b(r, j);
  return rhs;
}

// Thread counts and tile sizes the solver is run with: the tiles for 32
// vector registers are taken only where the processor has them.
constexpr std::pair<int, bool> kThreadsAndTiles[] = {
    {1, true}, {3, true}, {8, true}, {1, false}, {8, false}};

// A bordered normal matrix: 60 coupled unknowns, 10 unknowns coupled to
// nothing (zeros in the inverse; every second one with a negative diagonal,
// so that its row ends as -0 in the later unit columns), and 3 condition rows
// with zero diagonal (negative pivots).
profile_matrix bordered(int& n) {
  const int coupled = 60, loose = 10, border = 3;
  n = coupled + loose + border;
  std::vector<int> first(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    first[r] = r < coupled ? std::max(0, r - 7) : r < coupled + loose ? r : 0;
  profile_matrix m;
  m.shape(first);
  std::mt19937 random(5);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int r = 0; r < coupled; ++r) {
    double sum = 0.0;
    for (int c = first[r]; c < r; ++c)
      if (random() % 4 != 0) m.set(r, c, value(random));
    for (int c = 0; c < coupled; ++c)
      if (c != r) sum += std::fabs(m.get(r, c));
    m.set(r, r, sum + 2.0);
  }
  for (int r = coupled; r < coupled + loose; ++r) m.set(r, r, (r % 2 == 0 ? 3.0 : -3.0) - r);
  for (int k = 0; k < border; ++k)
    for (int c = k; c < coupled; c += 3) m.set(coupled + loose + k, c, 1.0);
  return m;
}

std::vector<double> identity_of(int n) {
  std::vector<double> identity(static_cast<std::size_t>(n) * n, 0.0);
  for (int r = 0; r < n; ++r) identity[static_cast<std::size_t>(r) * n + r] = 1.0;
  return identity;
}

// Rows of every length from 1 to `reach` + 1 in no order, some from column
// 0, zeros among the couplings, and a diagonal that keeps it positive definite:
// groups of rows and columns of every make-up for the substitutions.
profile_matrix ragged(int n, int reach, unsigned seed) {
  std::mt19937 random(seed);
  std::vector<int> first(static_cast<std::size_t>(n));
  for (int r = 0; r < n; ++r)
    first[r] = random() % 9 == 0 ? 0 : std::max(0, r - static_cast<int>(random() % (reach + 1)));
  profile_matrix m;
  m.shape(first);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int r = 0; r < n; ++r)
    for (int c = first[r]; c < r; ++c)
      if (random() % 5 != 0) m.set(r, c, value(random));
  for (int r = 0; r < n; ++r) {
    double sum = 0.0;
    for (int c = 0; c < n; ++c)
      if (c != r) sum += std::fabs(m.get(r, c));
    m.set(r, r, sum + 1.0);
  }
  return m;
}

// An infinite element among exact zeros: skipping a term with a zero factor
// differs from taking it (infinity times 0 is NaN), in the factorisation and
// in the substitutions alike.
profile_matrix with_infinite_element() {
  const int n = 16;
  profile_matrix m;
  m.shape(std::vector<int>(n, 0));
  for (int r = 0; r < n; ++r) {
    m.set(r, r, 4.0 + r);
    // Rows 0 to 3 couple to nothing, so every l of rows 4 to 7 at column 1 is 0.
    if (r >= 4)
      for (int c = 0; c < r; ++c)
        if (c != 1) m.set(r, c, 0.25 / (1 + r + c));
  }
  m.set(15, 1, std::numeric_limits<double>::infinity());
  return m;
}

TEST_F(Threads, ProfileSolutionHasTheBitsOfTheRowByRowElimination) {
  int bordered_size = 0;
  const profile_matrix bordered_matrix = bordered(bordered_size);
  for (const profile_matrix& original :
       {bordered_matrix, ragged(90, 30, 3), ragged(41, 40, 9), ragged(340, 320, 4),
        with_infinite_element()}) {
    const int n = original.size();
    const std::vector<double> identity = identity_of(n);
    // Right-hand sides with zero leading rows, a negative zero and column
    // counts that leave every remainder of the column chunks.
    for (int columns : {1, 3, 5, 13, 37}) {
      std::vector<double> general(static_cast<std::size_t>(n) * columns, 0.0);
      for (int r = 5; r < n; ++r)
        for (int j = 0; j < columns; ++j)
          general[static_cast<std::size_t>(r) * columns + j] =
              (r * 7 + j) % 5 == 0 ? 0.0 : 0.1 * (r - j);
      general[static_cast<std::size_t>(9) * columns + columns / 2] = -0.0;
      const std::vector<double> expected = eliminate_row_by_row(original, general, columns);
      for (const auto& [threads, wide] : kThreadsAndTiles) {
        set_engine_threads(threads);
        set_engine_wide_vectors(wide);
        profile_matrix matrix = original;
        std::vector<double> solved = general, pivot(static_cast<std::size_t>(n));
        ASSERT_EQ(0, matrix.factor_solve(solved.data(), columns, pivot));
        EXPECT_TRUE(same_bits(expected, solved)) << n << " unknowns, " << columns << " columns, "
                                                 << threads << " threads, wide " << wide;
      }
    }
    const std::vector<double> expected = eliminate_row_by_row(original, identity, n);
    for (const auto& [threads, wide] : kThreadsAndTiles) {
      set_engine_threads(threads);
      set_engine_wide_vectors(wide);
      profile_matrix by_columns = original, inverting = original;
      std::vector<double> solved = identity, pivot(static_cast<std::size_t>(n));
      ASSERT_EQ(0, by_columns.factor_solve(solved.data(), n, pivot));
      EXPECT_TRUE(same_bits(expected, solved))
          << n << " unknowns, " << threads << " threads, wide " << wide;
      std::vector<double> inverse(solved.size(), 7.0);  // not read
      ASSERT_EQ(0, inverting.factor_invert(inverse.data(), pivot));
      EXPECT_TRUE(same_bits(expected, inverse))
          << n << " unknowns, " << threads << " threads, wide " << wide;
    }
  }
  // A -0 below leading zero rows turns +0 when a negative multiplier times
  // such a row's zero is taken from it: the term must not be left out.
  profile_matrix coupled;
  coupled.shape({0, 0});
  coupled.set(0, 0, 2.0);
  coupled.set(1, 0, -1.0);
  coupled.set(1, 1, 2.0);
  const std::vector<double> leading_zero = {0.0, -0.0};
  std::vector<double> solved = leading_zero, pivot(2);
  ASSERT_EQ(0, profile_matrix(coupled).factor_solve(solved.data(), 1, pivot));
  EXPECT_TRUE(same_bits(eliminate_row_by_row(coupled, leading_zero, 1), solved));
  EXPECT_FALSE(std::signbit(solved[1]));

  // The bordered inverse really has signed zeros and exact zeros to get right.
  const std::vector<double> inverse =
      eliminate_row_by_row(bordered_matrix, identity_of(bordered_size), bordered_size);
  int negative_zeros = 0, zeros = 0;
  for (double x : inverse) {
    zeros += x == 0.0;
    negative_zeros += x == 0.0 && std::signbit(x);
  }
  EXPECT_GT(zeros, 0);
  EXPECT_GT(negative_zeros, 0);
}

TEST_F(Threads, ASmallPivotIsReportedAtTheSameRowOnAnyThreadCount) {
  // The row loses its couplings and diagonal: its pivot is 0; the rows after
  // it that read it cannot go on. Rows are factorised in fours, so the row
  // is taken first and inside a four.
  for (int zero_row : {40, 42}) {
    int n = 0;
    profile_matrix original = bordered(n);
    for (int c = original.first(zero_row); c <= zero_row; ++c) original.set(zero_row, c, 0.0);
    std::vector<double> expected_pivot;
    for (const auto& [threads, wide] : kThreadsAndTiles) {
      set_engine_threads(threads);
      set_engine_wide_vectors(wide);
      profile_matrix matrix = original;
      std::vector<double> rhs(static_cast<std::size_t>(n), 1.0),
          pivot(static_cast<std::size_t>(n));
      EXPECT_EQ(zero_row + 1, matrix.factor_solve(rhs.data(), 1, pivot)) << threads << " threads";
      EXPECT_EQ(std::vector<double>(static_cast<std::size_t>(n), 1.0), rhs);
      EXPECT_EQ(0.0, pivot[zero_row]);
      const std::vector<double> reached(pivot.begin(), pivot.begin() + zero_row + 1);
      if (expected_pivot.empty()) expected_pivot = reached;
      EXPECT_TRUE(same_bits(expected_pivot, reached)) << zero_row << ", " << threads << " threads";
    }
  }
}

TEST_F(Threads, GaussJordanPicksTheSamePivotsAndBitsOnAnyThreadCount) {
  // Equal diagonals and couplings of -1, 0 and 1: the first pivots are ties
  // spread over every block of rows, settled by row order.
  const int n = 300;
  std::vector<double> a(static_cast<std::size_t>(n) * n, 0.0);
  for (int r = 0; r < n; ++r) {
    a[static_cast<std::size_t>(r) * n + r] = 8.0;
    for (int c = 0; c < r; ++c) {
      const double v = (r * 13 + c * 7) % 11 == 0 ? ((r + c) % 2 == 0 ? 1.0 : -1.0) : 0.0;
      a[static_cast<std::size_t>(r) * n + c] = a[static_cast<std::size_t>(c) * n + r] = v;
    }
  }
  std::vector<double> expected_solution, expected_inverse;
  for (int threads : {1, 8}) {
    set_engine_threads(threads);
    std::vector<double> rhs(static_cast<std::size_t>(n)), solution(rhs.size()),
        inverse(a.size());
    for (int r = 0; r < n; ++r) rhs[r] = 0.25 * (r % 9) - 1.0;
    ASSERT_EQ(0, gauss_jordan(a.data(), rhs.data(), n, solution.data(), inverse.data(), nullptr));
    if (expected_solution.empty()) {
      expected_solution = solution;
      expected_inverse = inverse;
      continue;
    }
    EXPECT_TRUE(same_bits(expected_solution, solution));
    EXPECT_TRUE(same_bits(expected_inverse, inverse));
  }
}

// Everything a run writes that the user reads: coordinates, rotations, their
// standard deviations and ellipses, residuals and their sigmas.
std::vector<double> adjusted_results(const vorn& e) {
  std::vector<double> out;
  for (int p = 0; p < e.npt; ++p) {
    const engine_point& point = e.points[p];
    out.insert(out.end(), point.xpt, point.xpt + 3);
    out.insert(out.end(), point.sxpt, point.sxpt + 3);
    out.insert(out.end(), point.xex, point.xex + 5);
    out.insert(out.end(), point.sxex, point.sxex + 5);
    out.insert(out.end(), point.ell, point.ell + 9);
  }
  for (const auto& [obs, count] :
       {std::pair{e.dist, e.ndist}, std::pair{e.dir1, e.ndir1}, std::pair{e.dir2, e.ndir2}})
    for (int i = 0; i < count; ++i) {
      out.push_back(obs[i].res);
      out.push_back(obs[i].sres);
    }
  if (e.temp_res) out.push_back(e.temp_res->s0post);
  return out;
}

TEST_F(Threads, WholeRunsGiveTheSameBitsOnOneAndEightThreads) {
  // Six stations (two fixed) around a grid of 40 targets: 138 unknowns and
  // 810 observations, split into many blocks of columns and rows on 8 threads.
  synthetic_network net;
  const double stations[6][3] = {{0, 0, 10},     {300, -10, 12}, {310, 200, 11},
                                 {-12, 190, 9},  {150, -40, 14}, {160, 240, 13}};
  for (int s = 0; s < 6; ++s)
    net.add("S" + std::to_string(s + 1), stations[s][0], stations[s][1], stations[s][2], true,
            s < 2 ? -1 : 1);
  for (int t = 0; t < 40; ++t)
    net.add("T" + std::to_string(t + 1), 40.0 + 30.0 * (t % 8), 30.0 + 32.0 * (t / 8),
            15.0 + 0.7 * (t % 5), false);
  net.observe_all({obs_horizontal_direction, obs_zenith_angle, obs_distance});
  for (std::size_t i = 0; i < net.sights.size(); ++i) {
    sight& s = net.sights[i];
    s.error = (s.type == obs_distance ? 0.0005 : 4e-6) * std::sin(1.7 * static_cast<double>(i));
  }

  enum driver { compact, jordan, l1 };
  for (driver which : {compact, jordan, l1}) {
    std::vector<double> results[2];
    const int threads[2] = {1, 8};
    for (int t = 0; t < 2; ++t) {
      set_engine_threads(threads[t]);
      project run(&feedback_, ("run" + std::to_string(threads[t]) + ".inp").c_str());
      net.fill(run, 3, 0.2);
      run.istat = 1;
      feedback_.expectDecision(0, "Do you want to compute new approximate values?");
      if (which == l1) feedback_.expectDecision(0, "Do you want to balance the observations?");
      vorn engine(&run);
      ASSERT_EQ(0, engine.vornstart());
      ASSERT_GE(engine.nunk, 128);
      const int adjusted = which == compact ? engine.vornL2()
                           : which == jordan ? engine.vornjordan()
                                             : engine.vornL1();
      ASSERT_EQ(0, adjusted) << "driver " << which << ", " << threads[t] << " threads";
      results[t] = adjusted_results(engine);
    }
    ASSERT_FALSE(results[0].empty());
    EXPECT_TRUE(same_bits(results[0], results[1])) << "driver " << which;
  }
}

}  // namespace
}  // namespace engine_test
