// The profile-stored matrix against a plain dense matrix multiplied out.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "vorn/profile_matrix.h"

namespace {

// A positive-definite matrix whose rows start at `first`: random couplings
// inside the profile, a dominant diagonal.
profile_matrix filled(const std::vector<int>& first, unsigned seed) {
  // Row r stores columns first[r] to r, so each coupling drawn below lies inside the profile and
  // set must accept it. About a third stay zero.
  profile_matrix m;
  m.shape(first);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> value(-1.0, 1.0);
  for (int r = 0; r < m.size(); ++r)
    for (int c = first[r]; c < r; ++c)
      if (random() % 3 != 0) {
        EXPECT_TRUE(m.set(r, c, value(random)));
      }
  // Each diagonal exceeds the sum of its row's absolute couplings by at least 1, which makes the
  // symmetric matrix positive definite whatever the seed.
  for (int r = 0; r < m.size(); ++r) {
    double sum = 0.0;
    for (int c = 0; c < m.size(); ++c)
      if (c != r) sum += std::fabs(m.get(r, c));
    EXPECT_TRUE(m.set(r, r, sum + 1.0 + r));
  }
  return m;
}

std::vector<double> dense(const profile_matrix& m) {
  const int n = m.size();
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) a[r * n + c] = m.get(r, c);
  return a;
}

// Row 4 starts at column 3 and stores two elements, while row 7 reaches back to column 0 past the
// shorter rows above it.
const std::vector<int> kProfile = {0, 0, 1, 0, 3, 2, 5, 0};

TEST(ProfileMatrix, SolvesOneAndManyRightHandSides) {
  profile_matrix m = filled(kProfile, 7);
  const int n = m.size();
  const std::vector<double> a = dense(m);
  std::vector<double> pivot(n);

  std::vector<double> b(n), x(n);
  // x goes in as the right-hand side and comes back as the solution, so b keeps the original for
  // the check.
  for (int r = 0; r < n; ++r) b[r] = x[r] = 1.0 + 0.5 * r;
  // Solving on a copy lets the second solve start from m as it was filled.
  profile_matrix once = m;
  ASSERT_EQ(0, once.factor_solve(x.data(), 1, pivot));
  for (int r = 0; r < n; ++r) {
    double ax = 0.0;
    for (int c = 0; c < n; ++c) ax += a[r * n + c] * x[c];
    EXPECT_NEAR(b[r], ax, 1e-12);
  }

  // The columns of the identity, as n right-hand sides, come back as the columns of the inverse.
  std::vector<double> inverse(static_cast<std::size_t>(n) * n, 0.0);
  for (int r = 0; r < n; ++r) inverse[r * n + r] = 1.0;
  ASSERT_EQ(0, m.factor_solve(inverse.data(), n, pivot));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) {
      double product = 0.0;
      for (int k = 0; k < n; ++k) product += a[r * n + k] * inverse[k * n + c];
      EXPECT_NEAR(r == c ? 1.0 : 0.0, product, 1e-12) << r << "," << c;
    }
}

TEST(ProfileMatrix, ElementsOutsideTheProfileAreNeverWritten) {
  profile_matrix m;
  m.shape({0, 1, 0});
  EXPECT_FALSE(m.add(1, 0, 2.0));
  EXPECT_FALSE(m.set(0, 1, 2.0));  // either triangle
  // Adding zero outside the profile changes nothing, so it is accepted.
  EXPECT_TRUE(m.add(1, 0, 0.0));
  EXPECT_TRUE(m.add(0, 2, 3.0));
  EXPECT_EQ(0.0, m.get(1, 0));
  EXPECT_EQ(3.0, m.get(0, 2));
  // The rows store 1, 1 and 3 elements.
  EXPECT_EQ(5u, m.stored());
}

TEST(ProfileMatrix, ExchangeIsASymmetricInterchange) {
  // Rows from 2 on reach column 2, as an exchange of 2 and 5 needs.
  const std::vector<int> first = {0, 1, 0, 2, 1, 0, 2};
  const profile_matrix original = filled(first, 11);
  profile_matrix m = original;
  ASSERT_EQ(0, m.exchange(2, 5));
  // The swap is its own inverse, so one mapping serves both ways. Values only move, hence the
  // exact comparison.
  auto moved = [](int k) { return k == 2 ? 5 : k == 5 ? 2 : k; };
  for (int r = 0; r < m.size(); ++r)
    for (int c = 0; c < m.size(); ++c)
      EXPECT_EQ(original.get(moved(r), moved(c)), m.get(r, c)) << r << "," << c;

  // The two indexes must differ and come in ascending order.
  EXPECT_EQ(-1, m.exchange(5, 2));
  EXPECT_EQ(-1, m.exchange(3, 3));
  // Row 1 does not reach column 0, where row 0's coupling to 3 would land.
  profile_matrix short_rows;
  short_rows.shape({0, 1, 2, 0});
  ASSERT_TRUE(short_rows.set(3, 1, 1.0));
  EXPECT_EQ(-1, short_rows.exchange(0, 3));
  EXPECT_EQ(1.0, short_rows.get(3, 1));  // unchanged
}

TEST(ProfileMatrix, SmallPivotsAreReportedWithTheirRow) {
  // Rows 0 and 1 are equal: the second pivot vanishes.
  profile_matrix m;
  m.shape({0, 0, 0});
  for (auto [r, c, v] : {std::tuple{0, 0, 4.0}, {1, 0, 4.0}, {1, 1, 4.0}, {2, 2, 1.0}})
    m.set(r, c, v);
  std::vector<double> pivot(3), b = {1.0, 1.0, 1.0};
  // Eliminating row 0 leaves 4 - 4 * 4 / 4 = 0 in row 1. The result 2 is that row counted from 1,
  // as 0 means success.
  EXPECT_EQ(2, m.factor_solve(b.data(), 1, pivot));
  EXPECT_EQ(0.0, pivot[1]);

  std::vector<double> nan_pivot(1), c = {1.0};
  profile_matrix not_a_number;
  not_a_number.shape({0});
  // NaN compares false with any tolerance, so a plain "pivot too small" test would let it pass.
  not_a_number.set(0, 0, std::nan(""));
  EXPECT_EQ(1, not_a_number.factor_solve(c.data(), 1, nan_pivot));
}

TEST(ProfileMatrix, ToleranceFollowsTheFirstStoredElementOfEachRow) {
  struct tolerance_case {
    double first_element;
    double tolerance;
  };
  // The tolerance grows tenfold with each decade of the element's size, sign ignored. If the
  // diagonal 0.2 decided instead, all cases would give the same value.
  for (const tolerance_case& c : {tolerance_case{0.5, 1e-18}, {5.0, 1e-17}, {50.0, 1e-16},
                                  {500.0, 1e-15}, {5000.0, 1e-14}, {-5000.0, 1e-14}}) {
    profile_matrix m;
    m.shape({0, 0});
    m.set(0, 0, 0.1);
    m.set(1, 0, c.first_element);  // row 1's first stored element
    m.set(1, 1, 0.2);
    EXPECT_EQ(c.tolerance, m.pivot_tolerance()) << c.first_element;
  }
}

}  // namespace
