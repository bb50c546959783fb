/*
 * Factorises a dense square matrix in place as P A = L U and solves with the result. ludcmp leaves
 * the unit lower factor below the diagonal, the upper one on and above it, and the row
 * interchanges in pivots; lu_solve needs both unchanged and overwrites b with the solution.
 */
#include "vorn/lu.h"

#include <cmath>
#include <memory>
#include <new>
#include <utility>

#include "project/listing.h"

int ludcmp(double* const* rows, int n, int* pivots, double& sign, std::FILE* listing) {
  std::unique_ptr<double[]> scale(new (std::nothrow) double[n > 0 ? n : 1]);
  if (!scale) {
    listing_printf(listing, "In ludcmp: pb with vv\n");
    return -1;
  }
  sign = 1.0;
  for (int i = 0; i < n; ++i) {
    double largest = 0.0;
    for (int j = 0; j < n; ++j) largest = std::fmax(largest, std::fabs(rows[i][j]));
    if (largest == 0.0) {
      listing_printf(listing, "In ludcmp: singular matrix\n");
      return -2;
    }
    // Pivots are compared relative to the largest element of their row, so a row multiplied by a
    // large constant gains no preference.
    scale[i] = 1.0 / largest;
  }
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < j; ++i) {
      double sum = rows[i][j];
      for (int k = 0; k < i; ++k) sum -= rows[i][k] * rows[k][j];
      rows[i][j] = sum;
    }
    double best = 0.0;
    int pivot = j;
    for (int i = j; i < n; ++i) {
      double sum = rows[i][j];
      for (int k = 0; k < j; ++k) sum -= rows[i][k] * rows[k][j];
      rows[i][j] = sum;
      // Of equal candidates the last one is taken.
      const double candidate = scale[i] * std::fabs(sum);
      if (candidate >= best) {
        best = candidate;
        pivot = i;
      }
    }
    if (pivot != j) {
      for (int k = 0; k < n; ++k) std::swap(rows[pivot][k], rows[j][k]);
      sign = -sign;
      // Row j's factor moves with its row; the chosen row is finished, so its own factor is not
      // needed again.
      scale[pivot] = scale[j];
    }
    pivots[j] = pivot;
    // Only an exact zero is refused here; a tiny pivot passes.
    if (rows[j][j] == 0.0) {
      listing_printf(listing, "In ludcmp: null pivot\n");
      return -3;
    }
    if (j != n - 1) {
      const double inverse = 1.0 / rows[j][j];
      for (int i = j + 1; i < n; ++i) rows[i][j] *= inverse;
    }
  }
  return 0;
}

void lu_solve(const double* const* rows, int n, const int* pivots, double* b) {
  // Forward substitution; the sums start at the first non-zero entry of b.
  int first = -1;
  for (int i = 0; i < n; ++i) {
    // The interchanges are undone on the way, in the order ludcmp made them, so b needs no
    // separate permutation.
    const int p = pivots[i];
    double sum = b[p];
    b[p] = b[i];
    if (first >= 0) {
      for (int j = first; j < i; ++j) sum -= rows[i][j] * b[j];
    } else if (sum != 0.0) {
      first = i;
    }
    b[i] = sum;
  }
  for (int i = n - 1; i >= 0; --i) {
    double sum = b[i];
    for (int j = i + 1; j < n; ++j) sum -= rows[i][j] * b[j];
    b[i] = sum / rows[i][i];
  }
}
