// Balancing of the observation weights before an L1 adjustment: every
// observation should carry about the same share of the network's redundancy.

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "project/listing.h"
#include "project/memory_room.h"
#include "vorn/lu.h"
#include "vorn/simplex_solution.h"

namespace {

using matrix_rows = std::vector<std::vector<double>>;

// Row pointers of a matrix held as rows, as the LU routines take them.
std::vector<double*> row_pointers(matrix_rows& rows) {
  std::vector<double*> pointers;
  pointers.reserve(rows.size());
  for (std::vector<double>& row : rows) pointers.push_back(row.data());
  return pointers;
}

using sparse_row = std::vector<std::pair<int, double>>;

// pd * a^T Q a: the share of row a (weight pd) taken by the unknowns. The
// zeros a row leaves out add nothing to a finite sum, not even its sign.
double influence(const sparse_row& row, const matrix_rows& inverse, double pd) {
  double sum = 0.0;
  for (const auto& [i, ai] : row) {
    double inner = 0.0;
    for (const auto& [j, aj] : row) inner += inverse[i][j] * aj;
    sum += ai * inner;
  }
  return pd * sum;
}

bool finite_rows(const std::vector<sparse_row>& rows) {
  for (const sparse_row& row : rows)
    for (const auto& entry : row)
      if (!std::isfinite(entry.second)) return false;
  return true;
}

bool finite_matrix(const matrix_rows& rows) {
  for (const std::vector<double>& row : rows)
    for (double value : row)
      if (!std::isfinite(value)) return false;
  return true;
}

}  // namespace

int simplex_solution::balance_observations() {
  const int n = total;
  const int mobs = geodetic_rows();
  if (ndatum > 0) {
    listing_printf(listing,
                   "\nbalance_observations: a free network has no redundancy numbers of its "
                   "own; weights not balanced\n");
    return -8;
  }
  if (mobs <= n) {
    listing_printf(listing,
                   "\nbalance_observations: %d observations for %d unknowns leave no "
                   "redundancy; weights not balanced\n",
                   mobs, n);
    return -8;
  }
  const double target = 1.0 - static_cast<double>(n + ndatum) / M;
  // The balancing keeps the normal matrix and its inverse dense, unlike the
  // adjustment: a network too large for them is refused before they are tried.
  if (!memory_fits(listing, feedback, "the balancing's normal matrix and its inverse",
                   array_bytes(array_bytes(2 * static_cast<std::size_t>(n),
                                           static_cast<std::size_t>(n)),
                               sizeof(double))))
    return -7;

  std::vector<sparse_row> design;
  matrix_rows normal, inverse;
  std::vector<double> column;
  std::vector<int> pivots;
  try {
    design.reserve(mobs);
    // The rows of the observation loop at the current values, at unit weight.
    design_ = &design;
    if (ndist > 0) norm_dist();
    if (ndifh > 0) norm_difh();
    if (ndir1 > 0) norm_dir1();
    if (ndir2 > 0) norm_dir2();
    design_ = nullptr;
    normal.assign(n, std::vector<double>(n, 0.0));
    inverse.assign(n, std::vector<double>(n, 0.0));
    column.assign(n, 0.0);
    pivots.assign(n, 0);
  } catch (const std::bad_alloc&) {
    design_ = nullptr;
    listing_printf(listing, "pb with anorm..\n");
    return -7;
  }
  if (static_cast<int>(design.size()) != mobs) {
    // The observation loop has written which row it could not form.
    return -5;
  }
  if (!finite_rows(design) || !std::all_of(pd.begin(), pd.begin() + mobs,
                                           [](double w) { return std::isfinite(w); })) {
    listing_printf(listing, "\nbalance_observations: an observation row or weight is not a "
                            "number; weights not balanced\n");
    return -5;
  }

  // The inverse of the normal matrix with the current weights.
  // Each element sums its rows' products in row order; the products a row's
  // zeros would add are zeros and leave a sum that starts at +0 as it is.
  auto invert = [&]() -> int {
    for (std::vector<double>& row : normal) std::fill(row.begin(), row.end(), 0.0);
    for (int k = 0; k < mobs; ++k)
      for (const auto& [i, ai] : design[k])
        for (const auto& [j, aj] : design[k]) normal[i][j] += ai * aj * pd[k];
    std::vector<double*> rows = row_pointers(normal);
    double sign = 1.0;
    const int status = ludcmp(rows.data(), n, pivots.data(), sign, listing);
    if (status != 0) return status;
    for (int j = 0; j < n; ++j) {
      std::fill(column.begin(), column.end(), 0.0);
      column[j] = 1.0;
      lu_solve(rows.data(), n, pivots.data(), column.data());
      for (int i = 0; i < n; ++i) inverse[i][j] = column[i];
    }
    if (!finite_matrix(inverse)) {
      listing_printf(listing, "\nbalance_observations: the inverse of the normal matrix is not "
                              "finite; weights not balanced\n");
      return -5;
    }
    return 0;
  };
  // Lets the weights follow the redundancy numbers; `largest` becomes the
  // largest deviation of a redundancy number from the target.
  double largest = 0.0;
  auto weigh = [&](bool list) {
    largest = 0.0;
    for (int k = 0; k < mobs; ++k) {
      double h = influence(design[k], inverse, pd[k]);
      if (h > 1.0) {
        h = 1.0;
      } else if (!(h > 1e-7)) {
        h = 0.0;  // no influence on the unknowns: the weight stays
      } else {
        pd[k] = (1.0 - h) * pd[k] * n / h / (mobs - n);
      }
      const double r = 1.0 - h;
      if (r != 0.0 && r != 1.0) largest = std::fmax(largest, std::fabs(r - target));
      if (list) {
        listing_printf(listing, "first r[%3d] = %10.6lf  original pd = %15.6lf\n", k, r, t[k]);
      }
    }
  };

  int status = invert();
  if (status != 0) return status;
  weigh(true);
  int passes = 0;
  while (largest > 0.05) {
    ++passes;
    status = invert();
    if (status != 0) return status;
    weigh(false);
    if (passes > 10) largest = 0.0;
  }
  listing_printf(listing, "After %d iterations:\n", passes);
  for (int k = 0; k < mobs; ++k) {
    double h = influence(design[k], inverse, pd[k]);
    if (h > 1.0) h = 1.0;
    if (h < 1e-7) h = 0.0;
    listing_printf(listing, " r[%3d] = %10.6lf   newpd = %16.6lf   oldpd = %16.6lf\n", k,
                   1.0 - h, pd[k], t[k]);
  }
  return 0;
}
