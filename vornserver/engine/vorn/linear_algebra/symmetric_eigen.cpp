/*
 * Finds the eigenvalues and eigenvectors of a symmetric matrix by cyclic Jacobi rotations, and
 * sorts the pairs in descending order as a separate step. Each rotation zeroes one element above
 * the diagonal and is applied to the eigenvector matrix too, so column k of v belongs to d[k]. The
 * input matrix is overwritten above its diagonal.
 */
#include "vorn/symmetric_eigen.h"

#include <cmath>
#include <utility>
#include <vector>

namespace {

// The pair (u, w) turned by the rotation of sine s and tau = s / (1 + c).
void rotate(double& u, double& w, double s, double tau) {
  const double uu = u, ww = w;
  u = uu - s * (ww + uu * tau);
  w = ww + s * (uu - ww * tau);
}

}  // namespace

bool jacobi_eigen(int n, double* a, double* d, double* v, int& rotations) {
  auto at = [a, n](int i, int j) -> double& { return a[i * n + j]; };
  const std::size_t size = static_cast<std::size_t>(n);
  std::vector<double> b(size), z(size, 0.0);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) v[i * n + j] = i == j ? 1.0 : 0.0;
    b[i] = d[i] = at(i, i);
  }
  rotations = 0;
  for (int sweep = 0; sweep < 50; ++sweep) {
    double sm = 0.0;
    for (int p = 0; p < n - 1; ++p)
      for (int q = p + 1; q < n; ++q) sm += std::fabs(at(p, q));
    // For n below 2 the sum is empty, so the first sweep returns with d and v already final.
    if (sm == 0.0) return true;
    // Early sweeps leave the small elements for later, when the large are gone.
    const double threshold = sweep < 4 ? 0.2 * sm / (n * n) : 0.0;
    for (int p = 0; p < n - 1; ++p) {
      for (int q = p + 1; q < n; ++q) {
        const double g = 100.0 * std::fabs(at(p, q));
        // An element below the precision of both diagonal terms is dropped.
        if (sweep > 4 && std::fabs(d[p]) + g == std::fabs(d[p]) &&
            std::fabs(d[q]) + g == std::fabs(d[q])) {
          at(p, q) = 0.0;
          continue;
        }
        if (std::fabs(at(p, q)) <= threshold) continue;
        double h = d[q] - d[p];
        double t;
        // When h dwarfs the element, theta squared could overflow, and t is close to element / h
        // anyway.
        if (std::fabs(h) + g == std::fabs(h)) {
          t = at(p, q) / h;
        } else {
          const double theta = 0.5 * h / at(p, q);
          // The smaller root keeps the angle within 45 degrees. For diagonal 2, 2 and element 1,
          // theta is 0 and t is 1, giving 1 and 3.
          t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
          if (theta < 0.0) t = -t;
        }
        const double c = 1.0 / std::sqrt(1.0 + t * t);
        const double s = t * c;
        const double tau = s / (1.0 + c);
        h = t * at(p, q);
        z[p] -= h;
        z[q] += h;
        d[p] -= h;
        d[q] += h;
        at(p, q) = 0.0;
        // Three ranges keep every access above the diagonal, taking the mirrored element where
        // needed.
        for (int j = 0; j < p; ++j) rotate(at(j, p), at(j, q), s, tau);
        for (int j = p + 1; j < q; ++j) rotate(at(p, j), at(j, q), s, tau);
        for (int j = q + 1; j < n; ++j) rotate(at(p, j), at(q, j), s, tau);
        for (int j = 0; j < n; ++j) rotate(v[j * n + p], v[j * n + q], s, tau);
        ++rotations;
      }
    }
    // Rebuilding d from the sweep's summed changes limits the rounding built up by single updates.
    for (int i = 0; i < n; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      b[k] += z[k];
      d[i] = b[k];
      z[k] = 0.0;
    }
  }
  return false;
}

void sort_eigen(int n, double* d, double* v) {
  for (int i = 0; i < n - 1; ++i) {
    int largest = i;
    for (int j = i + 1; j < n; ++j)
      if (d[j] >= d[largest]) largest = j;
    if (largest == i) continue;
    std::swap(d[i], d[largest]);
    for (int r = 0; r < n; ++r) std::swap(v[r * n + i], v[r * n + largest]);
  }
}
