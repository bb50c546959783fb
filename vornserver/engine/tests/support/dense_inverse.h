#pragma once

// A reference inverse for tests, apart from the engine's solvers.

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

namespace engine_test {

// A^-1 of the n x n row-major A by Gauss-Jordan elimination with partial
// pivoting, in the precision of Real.
template <class Real>
std::vector<Real> dense_inverse(std::vector<Real> a, int n) {
  std::vector<Real> inverse(static_cast<std::size_t>(n) * n, Real(0));
  for (int i = 0; i < n; ++i) inverse[static_cast<std::size_t>(i) * n + i] = Real(1);
  auto A = [&](int i, int j) -> Real& { return a[static_cast<std::size_t>(i) * n + j]; };
  auto X = [&](int i, int j) -> Real& { return inverse[static_cast<std::size_t>(i) * n + j]; };
  for (int k = 0; k < n; ++k) {
    int p = k;
    for (int i = k + 1; i < n; ++i)
      if (std::fabs(A(i, k)) > std::fabs(A(p, k))) p = i;
    for (int j = 0; j < n; ++j) std::swap(A(k, j), A(p, j)), std::swap(X(k, j), X(p, j));
    const Real pivot = A(k, k);
    for (int j = 0; j < n; ++j) A(k, j) /= pivot, X(k, j) /= pivot;
    for (int i = 0; i < n; ++i) {
      const Real f = A(i, k);
      if (i == k || f == Real(0)) continue;
      for (int j = 0; j < n; ++j) A(i, j) -= f * A(k, j), X(i, j) -= f * X(k, j);
    }
  }
  return inverse;
}

}  // namespace engine_test
