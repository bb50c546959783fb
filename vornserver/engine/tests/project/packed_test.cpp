/*
 * Compares the routines for packed symmetric matrices with plain dense arithmetic. packed_index
 * underlies the rest, since pack and the later checks address elements through it. add_observation
 * accumulates normal equations, and invert_packed works in place, returning 0 for a regular matrix
 * and 1 for the matrices here that lack one rank.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "project/packed.h"

namespace {

// Reads the lower triangle alone, so the input must be symmetric for the result to stand for it.
// Order 5 takes 5 * 6 / 2 = 15 elements.
std::vector<double> pack(const std::vector<std::vector<double>>& full) {
  const int n = static_cast<int>(full.size());
  std::vector<double> packed(static_cast<std::size_t>(n * (n + 1) / 2));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) packed[packed_index(i, j)] = full[i][j];
  return packed;
}

TEST(Packed, IndexIsTheLowerTriangleRowByRowInEitherOrder) {
  EXPECT_EQ(0, packed_index(0, 0));
  EXPECT_EQ(1, packed_index(1, 0));
  EXPECT_EQ(2, packed_index(1, 1));
  // Rows 0 to 2 hold 1 + 2 + 3 = 6 elements, and column 3 of the next row adds 3, which gives 9.
  EXPECT_EQ(9, packed_index(3, 3));
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) EXPECT_EQ(packed_index(i, j), packed_index(j, i));
}

TEST(Packed, AddObservationMatchesADenseProduct) {
  const int n = 5;
  std::vector<double> norm(n * (n + 1) / 2, 0.0), t(n, 0.0);
  std::vector<std::vector<double>> dense(n, std::vector<double>(n, 0.0));
  std::vector<double> dense_t(n, 0.0);
  // Each row is one longer than its index list because the constant term w comes first; hence the
  // k + 1 below.
  const struct {
    std::vector<int> index;
    std::vector<double> row;  // w, e1..em
  } equations[] = {{{0, 2, 4}, {1.5, 1.0, -2.0, 0.5}},
                   {{1, 2}, {-0.25, 3.0, 1.0}},
                   {{0, 1, 3, 4}, {2.0, 0.5, 0.5, -1.0, 4.0}}};
  for (const auto& eq : equations) {
    add_observation(static_cast<int>(eq.index.size()), eq.index.data(), eq.row.data(),
                    norm.data(), t.data());
    for (std::size_t k = 0; k < eq.index.size(); ++k) {
      // In the first equation w is 1.5 and unknown 2 has coefficient -2, so dense_t[2] receives
      // -3. Its product with the coefficient 1 of unknown 0 adds -2 to the dense element (2, 0).
      dense_t[eq.index[k]] += eq.row[0] * eq.row[k + 1];
      for (std::size_t j = 0; j < eq.index.size(); ++j)
        dense[eq.index[k]][eq.index[j]] += eq.row[k + 1] * eq.row[j + 1];
    }
  }
  for (int i = 0; i < n; ++i) {
    // The inputs are short binary fractions whose products and sums are exact, so the order of
    // summation cannot cause a difference.
    EXPECT_DOUBLE_EQ(dense_t[i], t[i]);
    for (int j = 0; j <= i; ++j) EXPECT_DOUBLE_EQ(dense[i][j], norm[packed_index(i, j)]);
  }
}

TEST(InvertPacked, InvertsAPositiveDefiniteMatrix) {
  // A = B^T B + I for a fixed B: positive definite and well conditioned.
  const int n = 5;
  const double b[n][n] = {{2, -1, 0, 3, 1},
                          {0.5, 4, -2, 1, 0},
                          {1, 1, 1, 1, 1},
                          {-3, 0, 2, 0.5, 2},
                          {0, 2, -1, 1, -1}};
  std::vector<std::vector<double>> a(n, std::vector<double>(n, 0.0));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      for (int k = 0; k < n; ++k) a[i][j] += b[k][i] * b[k][j];
      if (i == j) a[i][j] += 1.0;
    }
  // The inversion overwrites its argument, so a keeps the original for the product below.
  std::vector<double> inverse = pack(a);
  ASSERT_EQ(0, invert_packed(inverse.data(), n));
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double sum = 0.0;
      // The inverse is stored as one triangle; packed_index also serves the elements above the
      // diagonal.
      for (int k = 0; k < n; ++k) sum += a[i][k] * inverse[packed_index(k, j)];
      EXPECT_NEAR(i == j ? 1.0 : 0.0, sum, 1e-12) << i << "," << j;
    }
}

TEST(InvertPacked, ReportsTheRankDeficiencyOfASingularMatrix) {
  std::vector<double> exact = pack({{1, 1}, {1, 1}});
  EXPECT_EQ(1, invert_packed(exact.data(), 2));

  // Rank 2 of order 3 by rounding rather than by exact cancellation.
  const double u[3] = {0.1, 0.7, 0.3}, v[3] = {1.0 / 3, 0.2, 0.9};
  std::vector<std::vector<double>> a(3, std::vector<double>(3));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) a[i][j] = u[i] * u[j] + v[i] * v[j];
  std::vector<double> rounded = pack(a);
  EXPECT_EQ(1, invert_packed(rounded.data(), 3));
  // A vanished pivot must not leave an infinity or NaN behind, even though the matrix has no
  // inverse.
  for (double value : rounded) EXPECT_TRUE(std::isfinite(value));
}

TEST(InvertPacked, DiagonalWithAZeroElementKeepsItZero) {
  std::vector<double> d = pack({{4, 0, 0}, {0, 0, 0}, {0, 0, 0.5}});
  // The unknown with the zero pivot drops out and is counted, while the others are still inverted:
  // 4 becomes 0.25 and 0.5 becomes 2.
  EXPECT_EQ(1, invert_packed(d.data(), 3));
  EXPECT_DOUBLE_EQ(0.25, d[packed_index(0, 0)]);
  EXPECT_EQ(0.0, d[packed_index(1, 1)]);
  EXPECT_DOUBLE_EQ(2.0, d[packed_index(2, 2)]);
  EXPECT_EQ(0.0, d[packed_index(2, 0)]);
}

}  // namespace
