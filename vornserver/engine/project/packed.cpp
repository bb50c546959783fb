#include "project/packed.h"

#include <cmath>
#include <vector>

long packed_index(int i, int j) {
  if (j > i) std::swap(i, j);
  return static_cast<long>(i) * (i + 1) / 2 + j;
}

void add_observation(int m, const int* index, const double* row, double* norm, double* t) {
  const double w = row[0];
  const double* e = row + 1;
  for (int k = 0; k < m; ++k) {
    const int q = index[k];
    t[q] += w * e[k];
    for (int j = 0; j <= k; ++j) norm[packed_index(q, index[j])] += e[k] * e[j];
  }
}

int invert_packed(double* a, int n) {
  auto at = [a](int i, int j) -> double& { return a[packed_index(i, j)]; };
  std::vector<bool> vanished(static_cast<std::size_t>(n), false);
  int deficiency = 0;

  // L*D*L^T: d_j on the diagonal, l_ij below it.
  for (int j = 0; j < n; ++j) {
    const double diagonal = at(j, j);
    double d = diagonal;
    for (int k = 0; k < j; ++k) d -= at(j, k) * at(j, k) * at(k, k);
    // Rounding leaves a dependent column with a tiny remainder instead of zero.
    if (d == 0.0 || std::fabs(d) <= 1e-12 * std::fabs(diagonal)) {
      vanished[static_cast<std::size_t>(j)] = true;
      ++deficiency;
      d = 0.0;
    }
    at(j, j) = d;
    for (int i = j + 1; i < n; ++i) {
      double l = at(i, j);
      for (int k = 0; k < j; ++k) l -= at(j, k) * at(i, k) * at(k, k);
      at(i, j) = d != 0.0 ? l / d : l;
    }
  }

  // D^-1 and L^-1 in place; L^-1 is unit lower triangular like L. Going left to
  // right along a row keeps the entries right of j still holding L.
  for (int j = 0; j < n; ++j)
    if (!vanished[static_cast<std::size_t>(j)]) at(j, j) = 1.0 / at(j, j);
  for (int i = 1; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      double m = at(i, j);
      for (int k = j + 1; k < i; ++k) m += at(i, k) * at(k, j);
      at(i, j) = -m;
    }
  }

  // A^-1 = M^T D^-1 M with M = L^-1: entry (i, j) needs only rows k >= i of M,
  // so filling rows top-down never reads an overwritten value.
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      const double m_ij = i == j ? 1.0 : at(i, j);
      double sum = m_ij * at(i, i);
      for (int k = i + 1; k < n; ++k) sum += at(k, i) * at(k, k) * at(k, j);
      if (i != j) at(i, j) = sum;
      else at(i, i) = sum;
    }
  }
  return deficiency;
}
