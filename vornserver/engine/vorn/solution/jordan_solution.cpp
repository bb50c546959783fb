/*
 * Solves the normal equations with a full square matrix and gets the inverse in the same
 * elimination. prepare sizes the arrays, init_normal clears them and enters weights and datum
 * border, and add_row accumulates observation rows into normal and t. eliminate then hands both to
 * gauss_jordan, which writes the corrections to delta and the inverse to inverse. t is used up on
 * the way, so each elimination needs a fresh init_normal and build_normal, whereas normal is only
 * read.
 */
#include "vorn/jordan_solution.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "project/listing.h"
#include "project/memory_room.h"
#include "project/packed.h"
#include "vorn/datum_border.h"
#include "vorn/engine_threads.h"
#include "vorn/observation_listing.h"
#include "vorn/thread_pool.h"

// Gauss-Jordan elimination with full pivoting, done in place in inverse, so matrix and inverse
// must be separate arrays of n * n. rhs is overwritten. solution is written only on success; after
// a singular result inverse may hold a half-finished elimination.
int gauss_jordan(const double* matrix, double* rhs, int n, double* solution, double* inverse,
                 std::FILE* listing) {
  if (n < 1) return 0;  // no unknowns: nothing to eliminate
  const std::size_t size = static_cast<std::size_t>(n);
  std::unique_ptr<int[]> pivot_row(new (std::nothrow) int[size]);
  std::unique_ptr<int[]> pivot_col(new (std::nothrow) int[size]);
  std::unique_ptr<unsigned char[]> used(new (std::nothrow) unsigned char[size]());
  std::unique_ptr<double[]> scale(new (std::nothrow) double[size]());
  if (!pivot_row || !pivot_col || !used || !scale) {
    listing_printf(listing, "gauss_jordan: pb with allocation of the pivot tables\n");
    return gauss_jordan_no_memory;
  }
  double* w = inverse;
  std::copy(matrix, matrix + static_cast<std::size_t>(n) * n, w);
  // A pivot this far below the largest element of its row or column only carries
  // rounding noise: the matrix is singular in working precision.
  for (int j = 0; j < n; ++j) {
    for (int k = 0; k < n; ++k) {
      const double value = w[j * size + k];
      // A NaN loses every comparison, so the pivot search would pass over it while the row updates
      // spread it. It has to be caught before the first round.
      if (!std::isfinite(value)) {
        listing_printf(listing, "gauss_jordan: normal matrix element (%d, %d) is not a number\n",
                       j, k);
        return gauss_jordan_singular;
      }
      scale[j] = std::max(scale[j], std::fabs(value));
    }
  }

  // Rows are searched and updated in blocks on the engine's threads. Every
  // row's update is its own, and the blocks' largest elements are compared in
  // row order, the earlier kept on a tie, as one scan in row order keeps them.
  thread_pool pool(std::max(1, std::min(engine_threads(), n / 64)));
  // About four blocks per thread, but at least 16 rows each. With n = 1000 and 4 threads a block
  // has 63 rows and there are 16 blocks; with n = 50 and one thread, 16 rows and 4 blocks.
  const int block = std::max(16, (n + 4 * pool.size() - 1) / (4 * pool.size()));
  const int blocks = (n + block - 1) / block;
  struct candidate {
    double value = 0.0;
    int row = -1, col = -1;
  };
  std::vector<candidate> largest(static_cast<std::size_t>(blocks));

  for (int round = 0; round < n; ++round) {
    pool.run(blocks, [&](int b) {
      candidate best;
      for (int j = b * block; j < std::min(n, (b + 1) * block); ++j) {
        // One flag serves row and column alike, since the swap below puts each pivot on the
        // diagonal.
        if (used[j]) continue;
        for (int k = 0; k < n; ++k) {
          if (used[k]) continue;
          const double value = std::fabs(w[j * size + k]);
          if (value > best.value) best = {value, j, k};
        }
      }
      // Each block writes only its own entry, so the threads need no lock.
      largest[static_cast<std::size_t>(b)] = best;
    });
    double best = 0.0;
    int prow = -1, pcol = -1;
    for (const candidate& c : largest) {
      if (c.value > best) {
        best = c.value;
        prow = c.row;
        pcol = c.col;
      }
    }
    // The bound is relative: where the larger scale is 1e4, a best pivot of 1e-10 or less ends the
    // elimination.
    if (prow < 0 || best <= 1e-14 * std::max(scale[prow], scale[pcol])) {
      listing_printf(listing,
                     "gauss_jordan: singular normal matrix, no pivot left in round %d of %d\n",
                     round, n);
      return gauss_jordan_singular;
    }
    used[pcol] = 1;
    pivot_row[round] = prow;
    pivot_col[round] = pcol;
    // Swapping whole rows with their right-hand sides leaves the solution in place but permutes
    // the columns of the inverse. pivot_row and pivot_col record this for the final loop.
    if (prow != pcol) {
      std::swap_ranges(w + prow * size, w + (prow + 1) * size, w + pcol * size);
      std::swap(rhs[prow], rhs[pcol]);
    }
    double* prow_values = w + pcol * size;
    const double p = prow_values[pcol];
    // The pivot's place takes the 1 of the identity column before the division, which is how the
    // inverse grows inside the same array. A 1 x 1 matrix of 4 with right-hand side 8 becomes 0.25
    // and 2.
    prow_values[pcol] = 1.0;
    for (int k = 0; k < n; ++k) prow_values[k] /= p;
    rhs[pcol] /= p;
    pool.run(blocks, [&](int b) {
      for (int r = b * block; r < std::min(n, (b + 1) * block); ++r) {
        // The pivot row is shared by all threads and must stay unchanged while they subtract it.
        if (r == pcol) continue;
        double* row = w + r * size;
        const double f = row[pcol];
        if (f == 0.0) continue;
        // The same trick as for the pivot: this place starts from the identity's 0 and ends as -f
        // / p.
        row[pcol] = 0.0;
        for (int k = 0; k < n; ++k) row[k] -= f * prow_values[k];
        rhs[r] -= f * rhs[pcol];
      }
    });
  }
  // The swaps must be undone last to first, because they may overlap. For the rows (0, 2) and (4,
  // 0), round 0 swaps the rows, elimination leaves 0.25 and 0.5 on the diagonal, and swapping the
  // columns back gives (0, 0.25) and (0.5, 0).
  for (int round = n - 1; round >= 0; --round) {
    if (pivot_row[round] == pivot_col[round]) continue;
    for (int r = 0; r < n; ++r) {
      std::swap(w[r * size + pivot_row[round]], w[r * size + pivot_col[round]]);
    }
  }
  std::copy(rhs, rhs + size, solution);
  return 0;
}

jordan_solution::jordan_solution(const solution_setup& setup) : solution(setup) {}

void jordan_solution::banner() {
  listing_printf(listing, "\n\nGauss Jordan solution\n");
  listing_printf(listing, "Version 0.0\n");
}

int jordan_solution::prepare() {
  if (debug) {
    observation_lists lists{dist, ndist, difh, ndifh, dir1, ndir1, dir2, ndir2,
                            obsu, obsv, nobsuv};
    list_observations(listing, *pproject, dim, lists);
  }
  if (ndatum != 0 && (dim == 2 || dim == 3)) datum_centroid(pts, npt, dim, centroid);
  // The datum rows are added to total here, so prepare must run once per solution and the sizes
  // below must follow this line.
  total += ndatum;
  const std::size_t n = static_cast<std::size_t>(total);
  // Two square arrays of doubles are asked for at once, so 1000 unknowns need 16 million bytes.
  // Checking the sum avoids filling the first array when the second has no room.
  if (!memory_fits(listing, feedback, "the Gauss-Jordan normal matrix and its inverse",
                   array_bytes(array_bytes(n, n), 2 * sizeof(double))))
    return -1;
  try {
    normal.assign(n * n, 0.0);
    t.assign(n, 0.0);
  } catch (const allocation_failure& failure) {
    listing_printf(listing, "pb with allocation of norm\n");
    report_out_of_memory(listing, feedback, "the Gauss-Jordan normal matrix", failure.bytes());
    return -1;
  }
  try {
    inverse.assign(n * n, 0.0);
    delta.assign(n, 0.0);
  } catch (const allocation_failure& failure) {
    listing_printf(listing, "pb with allocation of inv\n");
    report_out_of_memory(listing, feedback, "the Gauss-Jordan inverse", failure.bytes());
    return -1;
  }
  return 0;
}

void jordan_solution::init_normal() {
  std::fill(normal.begin(), normal.end(), 0.0);
  std::fill(t.begin(), t.end(), 0.0);
  if (conmode == 2 || conmode == 3) add_connection_weights();
  if (ndatum == 0) return;
  const int D = ncoord + nother;
  for (const datum_term& term : datum_conditions(pts, npt, dim, ndatum, centroid)) {
    // The elimination works on the full square, so each border term is entered on both sides of
    // the diagonal. The diagonal of the border itself stays zero, which the full pivoting can cope
    // with.
    N(D + term.condition, term.unknown) = term.coefficient;
    N(term.unknown, D + term.condition) = term.coefficient;
  }
}

void jordan_solution::add_connection_weights() {
  const int size = nimport * dim;
  // The weight pulls each point towards its imported (input) coordinates.
  const std::vector<double> moved = start_offsets();
  for (int i = 0; i < nimport; ++i) {
    for (int j = 0; j < dim; ++j) {
      // b numbers the imported coordinates point by point: with dim = 2, point 3 and axis 1 give b
      // = 7, which k / dim and k % dim take apart again. k covers the full range, so both
      // triangles are filled.
      const int b = i * dim + j;
      const int row = lcon[i] + j;
      for (int k = 0; k < size; ++k) {
        const double q = Qcon[packed_index(b, k)];
        const int col = lcon[k / dim] + k % dim;
        N(row, col) += q;
        t[row] += moved[col] * q;
      }
    }
  }
}

void jordan_solution::add_row(int ncoef, int nother_coef, double l) {
  // Both parts of the row as one list of unknown numbers and coefficients.
  int unknown[7 + 17];
  double value[7 + 17];
  int count = 0;
  for (int i = 1; i <= ncoef; ++i, ++count) {
    unknown[count] = ia[i];
    value[count] = a[i];
  }
  for (int i = 1; i <= nother_coef; ++i, ++count) {
    unknown[count] = ncoord + ib[i];
    value[count] = b[i];
  }
  for (int i = 0; i < count; ++i) {
    t[unknown[i]] += l * value[i];
    // Running over all pairs fills both triangles; a number that occurs twice in the row simply
    // adds up.
    for (int j = 0; j < count; ++j) N(unknown[i], unknown[j]) += value[i] * value[j];
  }
}

// t serves as the right-hand side and is overwritten, so a second call without rebuilding would
// solve different equations.
int jordan_solution::eliminate() {
  const int status = gauss_jordan(normal.data(), t.data(), total, delta.data(),
                                  inverse.data(), listing);
  // A failed pass must not leave the previous corrections to be applied again.
  if (status != 0) std::fill(delta.begin(), delta.end(), 0.0);
  if (status == gauss_jordan_singular) report_singular("gauss_jordan: no pivot left");
  return status;
}

int jordan_solution::resolution() { return eliminate(); }

int jordan_solution::inverse_normal() {
  // Each elimination already yields the inverse, so there is work to do only when istat is -2;
  // then the equations are built and eliminated here.
  if (istat != -2) return 0;
  init_normal();
  build_normal();
  return eliminate();
}

void jordan_solution::debugnormal() {
  const int blocks[4] = {0, ncoord, ncoord + nother, total};
  long element = 0;
  for (int type = 0; type < 3; ++type) {
    listing_printf(listing, "type %d\n", type + 1);
    for (int row = blocks[type]; row < blocks[type + 1]; ++row) {
      listing_printf(listing, "line %d   delta %25.12lf\n", row, t[row]);
      // element runs on across rows and blocks, so it equals the packed lower-triangle position
      // row * (row + 1) / 2 + col: row 2, column 1 prints as 4.
      for (int col = 0; col <= row; ++col, ++element) {
        if (N(row, col) != 0.0) listing_printf(listing, "%ld    %25.12lf\n", element, N(row, col));
      }
    }
  }
  listing_printf(listing, "\nRHS to check\n");
  const char* labels[3] = {"first", "other", "datum"};
  for (int type = 0; type < 3; ++type) {
    for (int row = blocks[type]; row < blocks[type + 1]; ++row) {
      listing_printf(listing, "%s RHS     #%3d = %25.12lf\n", labels[type], row - blocks[type],
                     t[row]);
    }
  }
}

void jordan_solution::finish() {
  // Swapping with an empty temporary gives the memory back, which clear would not do. inverse is
  // kept until the export has run, while normal is already gone by then.
  for (std::vector<double>* array : {&t, &delta}) std::vector<double>().swap(*array);
  large_array<double>().swap(normal);
  export_for_interplus();
  large_array<double>().swap(inverse);
}
