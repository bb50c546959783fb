// The sparse factorisation and the inverse on its pattern against a plain
// dense elimination with partial pivoting, on bordered (indefinite) matrices
// of the kind a free network gives: sparse chains, factorised column by
// column, and overlapping dense blocks, factorised in supernodes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "dense_inverse.h"
#include "vorn/selected_inverse.h"
#include "vorn/sparse_ldlt.h"

namespace {

using engine_test::dense_inverse;

// `n` unknowns coupled in `groups` (each a set of unknowns coupled among
// themselves), made positive semi-definite with a defect along the all-ones
// vector (like a free levelling network), then bordered by one condition row
// on every unknown.
struct bordered_case {
  int n = 0;
  std::vector<std::vector<int>> couplings;
  std::vector<double> dense;  // (n + 1) x (n + 1), row-major

  double& at(int i, int j) { return dense[static_cast<std::size_t>(i) * (n + 1) + j]; }
};

bordered_case make_bordered(int n, const std::vector<std::vector<int>>& groups, unsigned seed) {
  bordered_case c;
  c.n = n;
  c.couplings.assign(static_cast<std::size_t>(n) + 1, {});
  c.dense.assign(static_cast<std::size_t>(n + 1) * (n + 1), 0.0);
  std::mt19937 random(seed);
  std::uniform_real_distribution<double> weight(0.5, 2.0);
  // Height differences between every two unknowns of a group: each adds
  // w (e_i - e_j)(e_i - e_j)^T.
  for (const std::vector<int>& group : groups)
    for (std::size_t a = 0; a < group.size(); ++a)
      for (std::size_t b = a + 1; b < group.size(); ++b) {
        const int i = group[a], j = group[b];
        const double w = weight(random);
        c.at(i, i) += w;
        c.at(j, j) += w;
        c.at(i, j) -= w;
        c.at(j, i) -= w;
        c.couplings[i].push_back(j);
      }
  for (int i = 0; i < n; ++i) {
    c.at(n, i) = c.at(i, n) = 1.0;
    c.couplings[n].push_back(i);
  }
  return c;
}

// A chain: i with i + 1, i + 3 and a long jump.
bordered_case make_chain(int n, unsigned seed) {
  std::vector<std::vector<int>> pairs;
  for (int i = 0; i < n; ++i)
    for (int j : {i + 1, i + 3, (i * 7 + 5) % n})
      if (j < n && j != i) pairs.push_back({i, j});
  return make_bordered(n, pairs, seed);
}

// Dense blocks of `size` unknowns, each overlapping the next by `overlap`.
bordered_case make_blocks(int blocks, int size, int overlap, unsigned seed) {
  std::vector<std::vector<int>> groups;
  for (int b = 0; b < blocks; ++b) {
    groups.emplace_back();
    for (int k = 0; k < size; ++k) groups.back().push_back(b * (size - overlap) + k);
  }
  return make_bordered(blocks * (size - overlap) + overlap, groups, seed);
}

// x = A^-1 b by Gaussian elimination with partial pivoting, row by row.
std::vector<double> dense_solve(std::vector<double> a, std::vector<double> b) {
  const int n = static_cast<int>(b.size());
  auto A = [&](int i, int j) -> double& { return a[static_cast<std::size_t>(i) * n + j]; };
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(A(i, k)) > std::fabs(A(p, k))) p = i;
    for (int j = 0; j < n; ++j) std::swap(A(k, j), A(p, j));
    std::swap(b[k], b[p]);
    for (int i = k + 1; i < n; ++i) {
      const double f = A(i, k) / A(k, k);
      for (int j = k; j < n; ++j) A(i, j) -= f * A(k, j);
      b[i] -= f * b[k];
    }
  }
  std::vector<double> x(static_cast<std::size_t>(n));
  for (int i = n - 1; i >= 0; --i) {
    double s = b[i];
    for (int j = i + 1; j < n; ++j) s -= A(i, j) * x[j];
    x[i] = s / A(i, i);
  }
  return x;
}

sparse_ldlt shaped(const bordered_case& c, const std::vector<int>& last,
                   sparse_ldlt::supernodes layout = sparse_ldlt::supernodes::standard) {
  sparse_ldlt m;
  m.shape(c.couplings, last, layout);
  for (int i = 0; i <= c.n; ++i)
    for (int j = 0; j <= i; ++j) {
      const double v = c.dense[static_cast<std::size_t>(i) * (c.n + 1) + j];
      EXPECT_TRUE(m.add(i, j, v)) << i << ", " << j;
    }
  return m;
}

// Whether the factor holds a supernode of more than one column.
bool has_wide_supernode(const sparse_ldlt& m) {
  const supernodal_blocks blocks = m.blocks();
  for (std::size_t s = 0; s < blocks.count; ++s)
    if (blocks.columns(s) > 1) return true;
  return false;
}

// Columns of the factor's widest supernode.
int widest_supernode(const sparse_ldlt& m) {
  const supernodal_blocks blocks = m.blocks();
  int widest = 0;
  for (std::size_t s = 0; s < blocks.count; ++s) widest = std::max(widest, blocks.columns(s));
  return widest;
}

TEST(SparseLdlt, BorderedMatricesSolveAndInvertAsTheDenseElimination) {
  struct matrix_case {
    const char* name;
    bordered_case matrix;
    bool supernodes;  // factorised in supernodes of several columns
  };
  const matrix_case cases[] = {
      {"chain", make_chain(40, 3), false},
      {"overlapping dense blocks", make_blocks(3, 90, 12, 4), true},
  };
  for (const matrix_case& mc : cases) {
    const bordered_case& c = mc.matrix;
    const int size = c.n + 1;
    // The border goes after every unknown but one, which follows it.
    sparse_ldlt m = shaped(c, {c.n, 17});
    EXPECT_EQ(c.n, m.unknown_at(size - 2)) << mc.name;
    EXPECT_EQ(17, m.unknown_at(size - 1)) << mc.name;
    std::vector<double> pivot(static_cast<std::size_t>(size));
    ASSERT_EQ(0, m.factor(pivot)) << mc.name;
    EXPECT_EQ(mc.supernodes, has_wide_supernode(m)) << mc.name;
    EXPECT_LT(pivot[c.n], 0.0) << mc.name;  // indefinite: the border's pivot is negative

    std::vector<double> b(static_cast<std::size_t>(size));
    for (int i = 0; i < size; ++i) b[i] = i < c.n ? std::sin(0.7 * i) : 0.0;
    const std::vector<double> expected = dense_solve(c.dense, b);
    // The wide layout merges more columns into supernodes and solves the
    // same.
    sparse_ldlt wide = shaped(c, {c.n, 17}, sparse_ldlt::supernodes::wide);
    ASSERT_TRUE(wide.try_factor()) << mc.name;
    // A factor too small for supernodes (the chain) has none to merge.
    if (mc.supernodes) {
      EXPECT_GT(widest_supernode(wide), widest_supernode(m)) << mc.name;
    }
    for (const sparse_ldlt* factorised : {&m, &wide}) {
      std::vector<double> x = b;
      factorised->solve(x.data());
      for (int i = 0; i < size; ++i) EXPECT_NEAR(expected[i], x[i], 1e-12) << mc.name << ": " << i;
    }

    // Every element of the inverse, on the factor's pattern or off it.
    const std::vector<double> inverse = dense_inverse(c.dense, size);
    const selected_inverse q(m);
    for (int i = 0; i < size; ++i)
      for (int j = 0; j < size; ++j)
        EXPECT_NEAR(inverse[static_cast<std::size_t>(i) * size + j], q.element(i, j), 1e-11)
            << mc.name << ": " << i << ", " << j;
  }
}

// A border met before the only unknown that carries its condition (a chain
// of height differences held by the height of unknown 17): the Schur
// complement of the last two unknowns, [0 1; 1 0], has a zero where the order
// given wants its first pivot, and is factorised with its rows interchanged.
TEST(SparseLdlt, ABorderBeforeTheUnknownThatCarriesItIsFactorisedWithRowsInterchanged) {
  bordered_case c = make_chain(40, 3);
  for (int i = 0; i < c.n; ++i) c.at(c.n, i) = c.at(i, c.n) = i == 17 ? 1.0 : 0.0;
  const int size = c.n + 1;
  sparse_ldlt m = shaped(c, {c.n, 17});
  std::vector<double> pivot(static_cast<std::size_t>(size));
  ASSERT_EQ(0, m.factor(pivot));

  std::vector<double> x(static_cast<std::size_t>(size));
  for (int i = 0; i < size; ++i) x[i] = i < c.n ? std::sin(0.7 * i) - std::sin(0.7 * (i + 9)) : 0.0;
  const std::vector<double> expected = dense_solve(c.dense, x);
  m.solve(x.data());
  for (int i = 0; i < size; ++i)
    EXPECT_NEAR(expected[i], x[i], 1e-12 * std::max(1.0, std::fabs(expected[i]))) << i;
  const std::vector<double> inverse = dense_inverse(c.dense, size);
  const selected_inverse q(m);
  for (int i = 0; i < size; ++i)
    for (int j = 0; j < size; ++j) {
      const double e = inverse[static_cast<std::size_t>(i) * size + j];
      EXPECT_NEAR(e, q.element(i, j), 1e-11 * std::max(1.0, std::fabs(e))) << i << ", " << j;
    }
}

TEST(SparseLdlt, PatternFollowsTheCouplingsAndRefusesOtherElements) {
  const bordered_case c = make_chain(12, 5);
  sparse_ldlt m = shaped(c, {c.n});
  EXPECT_DOUBLE_EQ(c.dense[1], m.get(0, 1));
  EXPECT_DOUBLE_EQ(c.dense[1], m.get(1, 0));
  EXPECT_TRUE(m.add(0, 11, 0.0));   // 0 and 11 are not coupled: 0 is no loss
  EXPECT_FALSE(m.add(0, 11, 1.0));  // anything else would be
  EXPECT_FALSE(m.set(11, 0, 1.0));
  EXPECT_EQ(0.0, m.get(0, 11));
}

TEST(SparseLdlt, APivotTheFactorisationCannotTakeIsReportedAtItsUnknown) {
  // Unknown 5 cut loose with its own diagonal: its pivot is exactly that,
  // wherever the order puts it. Zero is below any tolerance; a negative pivot
  // cannot stand in the leading block, which normal equations keep positive
  // semi-definite, so only a defect in rounding can make one there.
  for (const double diagonal : {0.0, -2.0}) {
    bordered_case c = make_chain(12, 9);
    for (int k = 0; k <= c.n; ++k) c.at(5, k) = c.at(k, 5) = 0.0;
    c.at(5, 5) = diagonal;
    sparse_ldlt m = shaped(c, {c.n, 0});
    std::vector<double> pivot(static_cast<std::size_t>(c.n + 1), -1.0);
    EXPECT_EQ(5 + 1, m.factor(pivot)) << diagonal;
    EXPECT_EQ(diagonal, pivot[5]);
    EXPECT_FALSE(m.try_factor()) << diagonal;
  }
}

}  // namespace
