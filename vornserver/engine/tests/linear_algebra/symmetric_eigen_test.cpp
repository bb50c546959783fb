// The Jacobi decomposition against its definition: A v = lambda v with
// orthonormal v, and the ordering of the eigenpairs.

#include "vorn/symmetric_eigen.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(SymmetricEigen, DecomposesASymmetricMatrix) {
  const double original[16] = {4.0,  1.0,  -2.0, 0.5, 1.0, 3.0,  0.25, -1.0,
                               -2.0, 0.25, 5.0,  2.0, 0.5, -1.0, 2.0,  -1.5};
  double a[16], d[4], v[16];
  std::copy(original, original + 16, a);
  int rotations = -1;
  ASSERT_TRUE(jacobi_eigen(4, a, d, v, rotations));
  EXPECT_GT(rotations, 0);
  sort_eigen(4, d, v);
  for (int j = 0; j < 4; ++j) {
    if (j > 0) {
      EXPECT_GE(d[j - 1], d[j]);
    }
    for (int i = 0; i < 4; ++i) {
      double av = 0.0;
      for (int k = 0; k < 4; ++k) av += original[i * 4 + k] * v[k * 4 + j];
      EXPECT_NEAR(d[j] * v[i * 4 + j], av, 1e-12) << "pair " << j << " row " << i;
    }
    for (int m = 0; m < 4; ++m) {
      double dot = 0.0;
      for (int k = 0; k < 4; ++k) dot += v[k * 4 + j] * v[k * 4 + m];
      EXPECT_NEAR(j == m ? 1.0 : 0.0, dot, 1e-12);
    }
  }
  // The trace is kept.
  EXPECT_NEAR(4.0 + 3.0 + 5.0 - 1.5, d[0] + d[1] + d[2] + d[3], 1e-12);
}

TEST(SymmetricEigen, DiagonalMatrixNeedsNoRotationAndTiesTakeTheLaterFirst) {
  double a[16] = {};
  const double diagonal[4] = {1.0, 3.0, 3.0, 2.0};
  for (int i = 0; i < 4; ++i) a[i * 5] = diagonal[i];
  double d[4], v[16];
  int rotations = -1;
  ASSERT_TRUE(jacobi_eigen(4, a, d, v, rotations));
  EXPECT_EQ(0, rotations);
  sort_eigen(4, d, v);
  // Column j of v is the unit vector of the original position.
  const int from[4] = {2, 1, 3, 0};
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(diagonal[from[j]], d[j]);
    EXPECT_EQ(1.0, v[from[j] * 4 + j]) << j;
  }
}

}  // namespace
