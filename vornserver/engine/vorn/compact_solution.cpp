/*
 * Forms and solves normal equations whose rows are stored from their first coupled column to the
 * diagonal. prepare finds those columns by a dry run and must come first. Each round then needs
 * init_normal, the building of the equations through add_row, and resolution, which leaves the
 * solution in delta; inverse_normal does a whole round itself and fills inverse. An element that
 * misses the profile only raises outside_profile, and both solvers then refuse. Rows exchanged for
 * the factorization are put back in the results.
 */
#include "vorn/compact_solution.h"

#include <algorithm>
#include <new>
#include <utility>

#include "project/listing.h"
#include "project/memory_room.h"
#include "vorn/datum_border.h"
#include "vorn/observation_listing.h"

compact_solution::compact_solution(const solution_setup& setup) : solution(setup) {}

void compact_solution::banner() {
  listing_printf(listing, "\n\nCompact storage solution\n");
  listing_printf(listing, "Version 0.0\n");
}

// Pairs the last coordinates with the datum rows or, without these, with the last seven other
// unknowns. With ncoord 12, nother 10 and ndatum 7 the pairs run from (5, 22) to (11, 28); with
// lumps and no datum, from (5, 15) to (11, 21). No index occurs twice, so the same loop also
// undoes the swaps. The result does not depend on total, which prepare enlarges.
std::vector<std::pair<int, int>> compact_solution::exchange_pairs() const {
  // Before `prepare` adds the border, `total` is ncoord + nother.
  const int first_datum = ncoord + nother;
  std::vector<std::pair<int, int>> pairs;
  if (ndatum > 0 && ncoord >= ndatum) {
    for (int k = 0; k < ndatum; ++k) pairs.emplace_back(ncoord - ndatum + k, first_datum + k);
  } else if (ndatum == 0 && nlump > 0 && ncoord >= 7 && nother >= 7) {
    const int n = ncoord + nother;
    for (int k = 0; k < 7; ++k) pairs.emplace_back(ncoord - 7 + k, n - 7 + k);
  }
  return pairs;
}

// Lets each listed row start no later than the lowest listed unknown; negative indices mark absent
// unknowns and are dropped. For 4, -1, 9 and 6 the lowest is 4, so rows 9 and 6 reach back at
// least to column 4.
void compact_solution::link(std::vector<int> unknowns) {
  std::erase_if(unknowns, [](int k) { return k < 0; });
  if (unknowns.empty()) return;
  const int m = *std::min_element(unknowns.begin(), unknowns.end());
  for (int k : unknowns) first[k] = std::min(first[k], m);
}

// Must name the same unknowns as add_row, with the same 1-based arrays and the same shift by
// ncoord, or elements would later miss the profile.
void compact_solution::profile_row(int ncoef, int nother_coef) {
  std::vector<int> unknowns;
  for (int i = 1; i <= ncoef; ++i) unknowns.push_back(ia[i]);
  for (int i = 1; i <= nother_coef; ++i) unknowns.push_back(ncoord + ib[i]);
  link(std::move(unknowns));
}

int compact_solution::prepare() {
  try {
    const std::vector<std::pair<int, int>> pairs = exchange_pairs();
    first.resize(static_cast<std::size_t>(total));
    for (int i = 0; i < total; ++i) first[i] = i;

    // Every observation couples the coordinates of its ends and its station's
    // rotations and calibration, whether or not its geometry gives a row now.
    for (engine_observation* kind : {dist, difh, dir1, dir2}) {
      const int count = kind == dist ? ndist : kind == difh ? ndifh : kind == dir1 ? ndir1 : ndir2;
      for (int i = 0; i < count; ++i) {
        const engine_observation& obs = kind[i];
        std::vector<int> unknowns;
        for (const engine_point* end : {obs.from, obs.to})
          for (int k = 0; k < 3; ++k) unknowns.push_back(end->n0[k]);
        if (obs.from - pts < nsta) {
          for (int k = 0; k < 5; ++k)
            if (obs.from->n1[k] >= 0) unknowns.push_back(ncoord + obs.from->n1[k]);
        }
        link(std::move(unknowns));
      }
    }
    // And the rows the routines form: every element add_row will touch.
    {
      // The dry run goes through the normal building code, so its listing and debug output are
      // switched off meanwhile.
      std::FILE* const kept_listing = listing;
      const int kept_debug = debug;
      listing = nullptr;
      debug = 0;
      profiling = true;
      build_normal();
      profiling = false;
      listing = kept_listing;
      debug = kept_debug;
    }
    for (int l = 0; l < nlump; ++l)
      for (int j = 0; j < lumps[l].nep - 1; ++j)
        for (int q = 0; q < 7; ++q) first[ncoord + lumps[l].iunk[j] + q] = 0;
    if ((conmode == 2 || conmode == 3) && nimport > 0) {
      // The weights couple all imported coordinates with each other: with starts 6 and 30 and dim
      // 3, rows 30 to 32 reach back to column 6.
      const int m = *std::min_element(lcon, lcon + nimport);
      for (int p = 0; p < nimport; ++p)
        for (int k = 0; k < dim; ++k) first[lcon[p] + k] = std::min(first[lcon[p] + k], m);
    }
    if (debug) {
      const observation_lists lists{dist, ndist, difh, ndifh, dir1, ndir1, dir2, ndir2,
                                    obsu, obsv, nobsuv};
      list_observations(listing, *pproject, dim, lists);
    }

    if (ndatum > 0) {
      // These rows trade places with the datum rows, which are stored from column 0, so they need
      // the same reach.
      for (int i = std::max(0, ncoord - ndatum); i < ncoord; ++i) first[i] = 0;
      first.resize(static_cast<std::size_t>(total + ndatum), 0);
      datum_centroid(pts, npt, dim, centroid);
      total += ndatum;
    } else if (!pairs.empty()) {
      for (int i = ncoord - 7; i < ncoord; ++i) first[i] = 0;
    }
    // An exchange carries every coupling of the moved rows along: each later
    // row reaches the first exchanged column.
    if (!pairs.empty()) {
      const int lowest = pairs.front().first;
      for (int r = lowest + 1; r < total; ++r) first[r] = std::min(first[r], lowest);
    }

    matrix.shape(first);
    first = {};
    delta.assign(static_cast<std::size_t>(total), 0.0);
    pivot.assign(static_cast<std::size_t>(total), 0.0);
  } catch (const allocation_failure& failure) {
    listing_printf(listing, "\n*** pb with compact allocation ***\n");
    report_out_of_memory(listing, feedback, "the profile of the normal matrix", failure.bytes());
    return -1;
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "\n*** pb with compact allocation ***\n");
    report_out_of_memory(listing, feedback, "the profile of the normal matrix", 0);
    return -1;
  }
  return 0;
}

void compact_solution::init_normal() {
  matrix.zero();
  std::fill(delta.begin(), delta.end(), 0.0);
  outside_profile = false;
  if (conmode == 2 || conmode == 3) add_connection_weights();
  if (ndatum > 0) add_datum_border();
}

// Adds Qcon to the matrix and its product with the start offsets to delta. Index b means axis b %
// dim of point b / dim: with dim 3, index 4 is axis 1 of point 1.
void compact_solution::add_connection_weights() {
  const std::vector<double> moved = start_offsets();
  const int n = nimport * dim;
  for (int b = 0; b < n; ++b) {
    const int row = lcon[b / dim] + b % dim;
    for (int k = 0; k < n; ++k) {
      // Qcon holds the lower triangle row by row: indices 1 and 3, in either order, give 3 * 4 / 2
      // + 1 = 7. The product would leave the int range from index 46341 on, hence long long.
      const long long P = k < b ? static_cast<long long>(b) * (b + 1) / 2 + k
                                : static_cast<long long>(k) * (k + 1) / 2 + b;
      const int col = lcon[k / dim] + k % dim;
      if (col <= row && !matrix.add(row, col, Qcon[P])) outside_profile = true;
      // Takes the columns above the diagonal too: the product needs the full row, the matrix only
      // its lower part.
      delta[row] += moved[col] * Qcon[P];
    }
  }
}

void compact_solution::add_datum_border() {
  double height_unit = 1.0;
  if (dim == 1) {
    double smallest = 1.0;
    for (int i = 0; i < ndifh; ++i)
      if (difh[i].sval < smallest) smallest = difh[i].sval;
    // The floor limits the factor to 100000. A smallest value of 0.002 gives 500; with none below
    // 1 the factor stays 1.
    height_unit = 1.0 / std::max(smallest, 1e-5);
  }
  const int first_datum = total - ndatum;
  for (const datum_term& term : datum_conditions(pts, npt, dim, ndatum, centroid, height_unit))
    matrix.set(first_datum + term.condition, term.unknown, term.coefficient);
}

// Adds one observation row to the lower triangle and to delta; in the dry run it only records
// which unknowns occur.
void compact_solution::add_row(int ncoef, int nother_coef, double l) {
  if (profiling) {
    profile_row(ncoef, nother_coef);
    return;
  }
  bool inside = true;
  for (int i = 1; i <= ncoef; ++i) {
    delta[ia[i]] += l * a[i];
    // The test compares unknowns, not positions, so an unknown listed twice comes out right:
    // coefficients 2 and 3 add 4 + 6 + 6 + 9 = 25, the square of their sum.
    for (int j = 1; j <= ncoef; ++j)
      if (ia[j] <= ia[i]) inside &= matrix.add(ia[i], ia[j], a[i] * a[j]);
  }
  for (int i = 1; i <= nother_coef; ++i) {
    const int ri = ncoord + ib[i];
    delta[ri] += l * b[i];
    // Other unknowns follow all coordinates, so these elements lie below the diagonal without a
    // test.
    for (int j = 1; j <= ncoef; ++j) inside &= matrix.add(ri, ia[j], b[i] * a[j]);
    for (int j = 1; j <= nother_coef; ++j)
      if (ncoord + ib[j] <= ri) inside &= matrix.add(ri, ncoord + ib[j], b[i] * b[j]);
  }
  if (!inside) outside_profile = true;
}

int compact_solution::exchange_all() {
  for (const auto& [i, j] : exchange_pairs()) {
    if (matrix.exchange(i, j) != 0) {
      listing_printf(listing, "\nProblem in exchange between %d and %d\n", i, j);
      return -1;
    }
  }
  return 0;
}

namespace {

// Refuses equations that lost an element: solving them would give a wrong result.
bool report_outside(bool outside, std::FILE* listing) {
  if (outside) {
    listing_printf(listing,
                   "\n*** An observation row reaches outside the normal-matrix profile ***\n");
  }
  return outside;
}

}  // namespace

// Solves in place: delta enters as the right-hand side and leaves as the solution. After a nonzero
// return delta holds no solution.
int compact_solution::resolution() {
  if (report_outside(outside_profile, listing)) return -5;
  if (exchange_all() != 0) return -1;
  const auto pairs = exchange_pairs();
  for (const auto& [i, j] : pairs) std::swap(delta[i], delta[j]);
  const int r = matrix.factor_solve(delta.data(), 1, pivot);
  if (r != 0) {
    listing_printf(listing, "\n*** Problem with routine cvec at line %d ***\n", r - 1);
    listing_printf(listing, "pivot[%d]=%19.15lf\n", r - 1, pivot[r - 1]);
    if (debug == 9) debugnormal();
    return -2;
  }
  // The exchange moved the unknowns along with the equations, so the solution comes out in swapped
  // order.
  for (const auto& [i, j] : pairs) std::swap(delta[i], delta[j]);
  return 0;
}

// Builds the equations afresh, because resolution leaves the matrix exchanged.
int compact_solution::inverse_normal() {
  init_normal();
  build_normal();
  if (report_outside(outside_profile, listing)) return -5;
  // The inverse is a full square: a total of 10000 takes 10000 * 10000 * 8 = 800 million bytes.
  const std::size_t n = static_cast<std::size_t>(total);
  if (!memory_fits(listing, feedback, "the inverse of the normal matrix",
                   array_bytes(array_bytes(n, n), sizeof(double))))
    return -9;
  try {
    inverse.resize(n * n);  // written whole by the solver
  } catch (const allocation_failure& failure) {
    listing_printf(listing, "\n*** pb with allocation of inv ***\n");
    report_out_of_memory(listing, feedback, "the inverse of the normal matrix", failure.bytes());
    return -9;
  }
  if (exchange_all() != 0) return -1;
  const int r = matrix.factor_invert(inverse.data(), pivot);
  if (r != 0) {
    listing_printf(listing, "\n*** Problem with routine cmat at line %d ***\n", r - 1);
    listing_printf(listing, "pivot[%d]=%19.15lf\n", r - 1, pivot[r - 1]);
    if (debug == 9) debugnormal();
    return -2;
  }
  // Swapping both rows and columns turns the inverse of the exchanged matrix into that of the
  // matrix as built; one of the two alone would mix up the unknowns.
  for (const auto& [i, j] : exchange_pairs()) {
    std::swap_ranges(inverse.begin() + i * n, inverse.begin() + (i + 1) * n,
                     inverse.begin() + j * n);
    for (std::size_t row = 0; row < n; ++row) std::swap(inverse[row * n + i], inverse[row * n + j]);
  }
  return 0;
}

// Lists the nonzero elements by storage address, not by column. When a solver calls it after a
// failure, the rows are still exchanged.
void compact_solution::debugnormal() {
  const int first_datum = ncoord + nother;
  const auto& address = matrix.addresses();
  listing_printf(listing, "\nNormal matrix line by line\n");
  auto block = [&](const char* heading, int from, int to) {
    listing_printf(listing, "%s", heading);
    for (int r = from; r < to; ++r) {
      if (istat == -2)
        listing_printf(listing, "line %d \n", r);
      else
        listing_printf(listing, "line %d   delta %25.12lf\n", r, delta[r]);
      for (std::size_t e = address[r]; e < address[r + 1]; ++e)
        if (matrix.at_address(e) != 0.0)
          listing_printf(listing, "%ld    %25.12lf\n", static_cast<long>(e), matrix.at_address(e));
    }
  };
  block("type 1\n", 0, ncoord);
  block("type 2\n", ncoord, first_datum);
  block("type 3\n", first_datum, total);
  if (istat == -2) return;
  listing_printf(listing, "\nRHS to check \n");
  for (int r = 0; r < total; ++r) {
    const char* label = r < ncoord ? "first" : r < first_datum ? "other" : "datum";
    const int number = r < ncoord ? r : r < first_datum ? r - ncoord : r - first_datum;
    listing_printf(listing, "%s RHS     #%3d = %25.12lf\n", label, number, delta[r]);
  }
}

// Empties delta and inverse as well, so results must be taken before.
void compact_solution::finish() {
  matrix.release();
  pivot = {};
  delta = {};
  t = {};
  inverse = {};
}
