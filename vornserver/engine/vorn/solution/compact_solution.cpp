/*
 * Solves the least-squares normal equations in a matrix that holds only the elements a coupling
 * pattern allows. prepare finds that pattern, partly by running build_normal as a dry run in which
 * add_row merely records unknowns, and shapes the matrix from it. A solve then needs init_normal,
 * build_normal and resolution in that order: add_row accumulates the matrix and delta, and
 * resolution turns delta into the corrections. An element outside the pattern raises
 * outside_profile, which makes resolution and inverse_normal stop with -5. cofactors reads what
 * inverse_normal left in selected, until finish drops it.
 */
#include "vorn/compact_solution.h"

#include <algorithm>
#include <cmath>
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

// ia and ib are filled from index 1, and ib counts from the start of the block behind the
// coordinates: with ncoord = 30, ib[1] = 2 is unknown 32. The numbering must match add_row, or the
// shaped matrix would lack elements that add_row fills later.
void compact_solution::profile_row(int ncoef, int nother_coef) {
  std::vector<int> unknowns;
  for (int i = 1; i <= ncoef; ++i) unknowns.push_back(ia[i]);
  for (int i = 1; i <= nother_coef; ++i) unknowns.push_back(ncoord + ib[i]);
  couplings->add_group(unknowns);
}

int compact_solution::prepare() {
  try {
    // total grows by ndatum further down. The old value is the number of the first datum row and
    // the limit up to which the lump unknowns are coupled.
    const int unknowns_before_border = total;
    couplings = std::make_unique<coupling_graph>(total + ndatum);

    // Every observation couples the coordinates of its ends and its station's
    // rotations and calibration, whether or not its geometry gives a row now.
    for (engine_observation* kind : {dist, difh, dir1, dir2}) {
      const int count = kind == dist ? ndist : kind == difh ? ndifh : kind == dir1 ? ndir1 : ndir2;
      for (int i = 0; i < count; ++i) {
        const engine_observation& obs = kind[i];
        std::vector<int> unknowns;
        for (const engine_point* end : {obs.from, obs.to})
          for (int k = 0; k < 3; ++k) unknowns.push_back(end->n0[k]);
        // n1 is read only for the first nsta entries of pts, and a negative number in it is left
        // out.
        if (obs.from - pts < nsta) {
          for (int k = 0; k < 5; ++k)
            if (obs.from->n1[k] >= 0) unknowns.push_back(ncoord + obs.from->n1[k]);
        }
        couplings->add_group(unknowns);
      }
    }
    // And the rows the routines form: every element add_row will touch.
    {
      // The dry run uses the same build_normal that later fills the matrix, so listing and debug
      // are put aside while it runs.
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
    // A lump brings nep - 1 sets of seven consecutive unknowns, so nep = 3 gives 14, each coupled
    // with every unknown before the border. This must run before the datum rows join the list,
    // because those are coupled term by term.
    std::vector<int> last;
    for (int l = 0; l < nlump; ++l)
      for (int j = 0; j < lumps[l].nep - 1; ++j)
        for (int q = 0; q < 7; ++q) last.push_back(ncoord + lumps[l].iunk[j] + q);
    for (int u : last)
      for (int v = 0; v < unknowns_before_border; ++v) couplings->couple(u, v);
    // Qcon carries a weight for each pair of imported coordinates, so add_connection_weights needs
    // them all coupled with one another.
    if ((conmode == 2 || conmode == 3) && nimport > 0) {
      std::vector<int> imported;
      for (int p = 0; p < nimport; ++p)
        for (int k = 0; k < dim; ++k) imported.push_back(lcon[p] + k);
      couplings->add_group(imported);
    }
    if (debug) {
      const observation_lists lists{dist, ndist, difh, ndifh, dir1, ndir1, dir2, ndir2,
                                    obsu, obsv, nobsuv};
      list_observations(listing, *pproject, dim, lists);
    }

    if (ndatum > 0) {
      // The border rows have a zero diagonal, and the unknowns they fix may be undetermined
      // without them. So one independent unknown per condition is put at the end of the list,
      // behind the datum rows.
      datum_centroid(pts, npt, dim, centroid);
      const std::vector<int> followers = independent_unknowns(
          datum_conditions(pts, npt, dim, ndatum, centroid), ndatum, ncoord);
      total += ndatum;
      for (int c = 0; c < ndatum; ++c) last.push_back(unknowns_before_border + c);
      for (const datum_term& term : datum_conditions(pts, npt, dim, ndatum, centroid))
        couplings->couple(unknowns_before_border + term.condition, term.unknown);
      last.insert(last.end(), followers.begin(), followers.end());
    }

    // Every coupling has to be recorded by now, since the shape is taken from the graph, which is
    // then dropped.
    matrix.shape(couplings->adjacency(), last);
    couplings.reset();
    delta.assign(static_cast<std::size_t>(total), 0.0);
    pivot.assign(static_cast<std::size_t>(total), 0.0);
  } catch (const std::bad_alloc& failure) {
    listing_printf(listing, "\n*** pb with compact allocation ***\n");
    report_allocation_failure(listing, feedback, "the pattern of the normal matrix", failure);
    return -1;
  }
  return 0;
}

void compact_solution::init_normal() {
  // Clearing comes first because the weights and the border go into the same storage that
  // build_normal adds to afterwards. Once raised, outside_profile stays set until the next
  // init_normal.
  matrix.zero();
  std::fill(delta.begin(), delta.end(), 0.0);
  outside_profile = false;
  if (conmode == 2 || conmode == 3) add_connection_weights();
  if (ndatum > 0) add_datum_border();
}

void compact_solution::add_connection_weights() {
  const std::vector<double> moved = start_offsets();
  const int n = nimport * dim;
  for (int b = 0; b < n; ++b) {
    const int row = lcon[b / dim] + b % dim;
    for (int k = 0; k < n; ++k) {
      // Qcon is a packed triangle, and (b, k) and (k, b) lead to the same element: 4 with 2 gives
      // 4 * 5 / 2 + 2 = 12 either way. The product is formed in long long because b * (b + 1)
      // leaves a 32-bit int from b = 46341 on.
      const long long P = k < b ? static_cast<long long>(b) * (b + 1) / 2 + k
                                : static_cast<long long>(k) * (k + 1) / 2 + b;
      const int col = lcon[k / dim] + k % dim;
      // The matrix takes the lower triangle only, while the right-hand side needs the full
      // product, so delta is updated for every k.
      if (col <= row && !matrix.add(row, col, Qcon[P])) outside_profile = true;
      delta[row] += moved[col] * Qcon[P];
    }
  }
}

void compact_solution::add_datum_border() {
  double height_unit = 1.0;
  // The height condition is scaled by the inverse of the smallest sval, held between 1e-5 and 1:
  // 0.0004 gives 2500. The right-hand side of the datum row is zero, so the factor changes the
  // multiplier of the condition, not the heights.
  if (dim == 1) {
    double smallest = 1.0;
    for (int i = 0; i < ndifh; ++i)
      if (difh[i].sval < smallest) smallest = difh[i].sval;
    height_unit = 1.0 / std::max(smallest, 1e-5);
  }
  const int first_datum = total - ndatum;
  for (const datum_term& term : datum_conditions(pts, npt, dim, ndatum, centroid, height_unit))
    matrix.set(first_datum + term.condition, term.unknown, term.coefficient);
}

void compact_solution::add_row(int ncoef, int nother_coef, double l) {
  // During the dry run the matrix has no shape and delta no size yet, so the row must not be
  // accumulated.
  if (profiling) {
    profile_row(ncoef, nother_coef);
    return;
  }
  constexpr std::size_t most = sizeof(ia) / sizeof(ia[0]) + sizeof(ib) / sizeof(ib[0]);
  int unknowns[most];
  double coefficients[most];
  int count = 0;
  for (int i = 1; i <= ncoef; ++i) {
    delta[ia[i]] += l * a[i];
    unknowns[count] = ia[i];
    coefficients[count++] = a[i];
  }
  for (int i = 1; i <= nother_coef; ++i) {
    delta[ncoord + ib[i]] += l * b[i];
    unknowns[count] = ncoord + ib[i];
    coefficients[count++] = b[i];
  }
  // Both groups go in as one list so that the products between coordinates and other unknowns are
  // formed too.
  if (!matrix.add_outer(unknowns, coefficients, count)) outside_profile = true;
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

// Expects init_normal and build_normal to have run. The solve works in place: delta enters as
// right-hand side and leaves as corrections. Returns -2 for a failed pivot and -9 when memory runs
// out.
int compact_solution::resolution() {
  if (report_outside(outside_profile, listing)) return -5;
  try {
    const int r = matrix.factor(pivot);
    // The failing row comes back plus one, to tell row 0 from success: r = 1 points at pivot[0].
    if (r != 0) {
      listing_printf(listing, "\n*** Problem with routine cvec at line %d ***\n", r - 1);
      listing_printf(listing, "pivot[%d]=%19.15lf\n", r - 1, pivot[r - 1]);
      report_singular(format_text("Problem with routine cvec at line %d", r - 1));
      if (debug == 9) debugnormal();
      return -2;
    }
    matrix.solve(delta.data());
  } catch (const std::bad_alloc& failure) {
    report_allocation_failure(listing, feedback, "the factorisation of the normal matrix", failure);
    return -9;
  }
  return 0;
}

// Forms the equations anew before factoring. Afterwards delta holds the right-hand side again, so
// corrections from resolution must be used before this call.
int compact_solution::inverse_normal() {
  selected.reset();
  init_normal();
  build_normal();
  if (report_outside(outside_profile, listing)) return -5;
  try {
    const int r = matrix.factor(pivot);
    if (r != 0) {
      listing_printf(listing, "\n*** Problem with routine cmat at line %d ***\n", r - 1);
      listing_printf(listing, "pivot[%d]=%19.15lf\n", r - 1, pivot[r - 1]);
      report_singular(format_text("Problem with routine cmat at line %d", r - 1));
      if (debug == 9) debugnormal();
      return -2;
    }
    selected = std::make_unique<selected_inverse>(matrix);
  } catch (const std::bad_alloc& failure) {
    listing_printf(listing, "\n*** pb with allocation of inv ***\n");
    report_allocation_failure(listing, feedback, "the inverse of the normal matrix", failure);
    return -9;
  }
  return 0;
}

// Dereferences selected, so it needs an inverse_normal that returned 0 and no finish since.
cofactor_matrix compact_solution::cofactors() const { return cofactor_matrix(*selected); }

void compact_solution::debugnormal() {
  const int first_datum = ncoord + nother;
  listing_printf(listing, "\nNormal matrix line by line\n");
  auto block = [&](const char* heading, int from, int to) {
    listing_printf(listing, "%s", heading);
    for (int r = from; r < to; ++r) {
      if (istat == -2)
        listing_printf(listing, "line %d \n", r);
      else
        listing_printf(listing, "line %d   delta %25.12lf\n", r, delta[r]);
      matrix.for_each_stored(r, [&](std::size_t address, double value) {
        if (value != 0.0)
          listing_printf(listing, "%ld    %25.12lf\n", static_cast<long>(address), value);
      });
    }
  };
  block("type 1\n", 0, ncoord);
  block("type 2\n", ncoord, first_datum);
  block("type 3\n", first_datum, total);
  if (istat == -2) return;
  listing_printf(listing, "\nRHS to check \n");
  for (int r = 0; r < total; ++r) {
    const char* label = r < ncoord ? "first" : r < first_datum ? "other" : "datum";
    // Numbers restart in each block: with ncoord = 30 and nother = 5, row 32 prints as other 2 and
    // row 35 as datum 0.
    const int number = r < ncoord ? r : r < first_datum ? r - ncoord : r - first_datum;
    listing_printf(listing, "%s RHS     #%3d = %25.12lf\n", label, number, delta[r]);
  }
}

void compact_solution::finish() {
  // The export comes before any result is dropped, and selected, which was built from matrix, goes
  // before matrix is released.
  export_for_interplus();
  selected.reset();
  matrix.release();
  pivot = {};
  delta = {};
  t = {};
  inverse = {};
}
