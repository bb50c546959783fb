// The passes of the L1 solver (their linear programmes, corrections and residuals)
// and its listings.

#include <cmath>
#include <string>
#include <utility>

#include "project/listing.h"
#include "vorn/simplex_solution.h"

// Closes one pass after its rows are formed: 0 means delta holds the corrections, otherwise
// rows_missing or not_optimal comes back. The least-squares start and the L1 passes share this
// path, and starting_ chooses between them. The datum conditions follow the row check, so a pass
// short of rows stops before either solver gets the problem.
int simplex_solution::resolution() {
  if (skipped_rows() > 0 || m < M) {
    listing_printf(listing,
                   "\nSimplex: %d observation rows could not be formed at the current "
                   "values; the L1 adjustment needs every observation\n",
                   skipped_rows() > 0 ? skipped_rows() : M - m);
    return rows_missing;
  }
  if (ndatum != 0) append_datum_conditions();
  if (starting_) {
    delta = program_.least_squares(problem_);
    if (!delta.empty()) {
      for (int j = 0; j < total; ++j) moved_[j] += delta[j];
      return 0;
    }
    listing_printf(listing, "\nLeast-squares start: the normal matrix is singular; the L1 "
                            "passes start from the current values\n");
    // Control falls through to the linear programme in this same call, with the rows and
    // conditions already formed.
    starting_ = false;
  }
  if (debug && pass_ == 0) print_unknowns();
  const l1_outcome outcome = program_.solve(problem_);
  list_pass(outcome);
  ++pass_;
  if (!outcome.optimal) {
    listing_printf(listing, "\nSimplex: the linear programme could not be solved to its "
                            "optimum\n");
    return not_optimal;
  }
  delta = outcome.corrections;
  residuals = outcome.residuals;
  for (int j = 0; j < total; ++j) moved_[j] += delta[j];
  // Residuals come back in row order, which must be the order in which prepare lays out t. With 3
  // distances and 2 height differences, residuals[3] goes to difh[0]. Rows behind the four groups
  // have no observation to write to.
  int row = 0;
  for (const auto& [obs, count] : {std::pair{dist, ndist}, std::pair{difh, ndifh},
                                   std::pair{dir1, ndir1}, std::pair{dir2, ndir2}}) {
    for (int i = 0; i < count; ++i) obs[i].res = residuals[row++];
  }
  return 0;
}

// Returns true for a pass of the least-squares start, its last one included, and false once L1
// passes run. start_pass_ counts from 0 and is tested after its increment: with itermax 5 the
// start ends at the latest after pass 5, the sixth, and the next resolution solves the linear
// programme.
bool simplex_solution::start_pass_done(double largest) {
  if (!starting_) return false;
  const std::string text =
      format_text("Least-squares start pass %d: largest correction %.7lf", start_pass_, largest);
  listing_printf(listing, "\n%s\n", text.c_str());
  if (feedback != nullptr) feedback->feedback(text.c_str());
  ++start_pass_;
  if (largest <= valstop || start_pass_ > itermax) starting_ = false;
  return true;
}

void simplex_solution::list_pass(const l1_outcome& outcome) {
  const std::string text =
      format_text("Simplex pass %d: %d pivots%s, weighted L1 norm %.6lf", pass_,
                  outcome.iterations, outcome.warm_start ? " from the last basis" : "",
                  outcome.norm);
  listing_printf(listing, "\n%s\n", text.c_str());
  if (feedback != nullptr) feedback->feedback(text.c_str());
}

void simplex_solution::list_results() {
  // moved_ sums the corrections of the passes, so the listing shows the whole shift and not the
  // last delta. A negative index means there is no such unknown, and 0 is printed.
  auto correction = [&](int unknown) { return unknown >= 0 ? moved_[unknown] : 0.0; };
  auto other = [&](int index) { return index >= 0 ? moved_[ncoord + index] : 0.0; };
  listing_printf(listing, "\n\nCorrections to unknowns\n");
  for (int p = 0; p < npt; ++p) {
    const engine_point& point = pts[p];
    listing_printf(listing, "%8s", point.name);
    for (int k = 0; k < 3; ++k) listing_printf(listing, "%15.6lf", correction(point.n0[k]));
    if (p < nsta) {
      listing_printf(listing, "\n%8s", " ");
      for (int k = 0; k < 4; ++k) listing_printf(listing, "%15.6lf", other(point.n1[k]));
    }
    listing_printf(listing, "\n");
  }

  struct group {
    const char* heading;
    engine_observation* obs;
    int count;
    bool angle;
  };
  // Angles are listed in gon, the residual with the sign of the reading.
  const double angle_mark = pproject->rawtoh(2, 0.05);
  for (const group& g : {group{"\n\ndistance residuals\n", dist, ndist, false},
                         group{"\n\nheight differences residuals\n", difh, ndifh, false},
                         group{"\nhorizontal direction residuals\n", dir1, ndir1, true},
                         group{"\nvertical direction residuals\n", dir2, ndir2, true}}) {
    if (g.count > 0) listing_printf(listing, "%s", g.heading);
    for (int i = 0; i < g.count; ++i) {
      const double v = g.obs[i].res;
      const double shown = g.angle ? pproject->htoraw(0, pproject->htoraw(2, v)) : v;
      // The limits apply to v as stored, not to the converted value shown, so the angle limit is
      // converted once beforehand.
      const bool marked = std::fabs(v) > (g.angle ? angle_mark : 0.01);
      listing_printf(listing, "%s %s  %10.6lf %c\n", g.obs[i].from->name, g.obs[i].to->name,
                     shown, marked ? '*' : ' ');
    }
  }
}

// Each unknown j is listed with the numbers j and j + n, and each observation row i with 2n + i
// and 2n + i + m. With n = 10 and m = 6, unknown 3 appears as 3 and 13, and the first distance as
// 20 and 26. The rows must already be formed, since m is their count.
void simplex_solution::print_unknowns() {
  const int n = total;
  listing_printf(listing, "\nTable of Simplex unknowns\n\n");
  for (int p = 0; p < npt; ++p) {
    const engine_point& point = pts[p];
    for (int k = 0; k < 3; ++k) {
      if (point.n0[k] < 0) continue;
      listing_printf(listing, "%8s coordinate %1d %15d %4d\n", point.name, k + 1, point.n0[k],
                     point.n0[k] + n);
    }
    if (p >= nsta) continue;
    for (int k = 0; k < 3; ++k) {
      if (point.n1[k] < 0) continue;
      const int unknown = ncoord + point.n1[k];
      listing_printf(listing, "%8s rotation %1d %17d %4d\n", point.name, k + 1, unknown,
                     unknown + n);
    }
  }
  struct group {
    const char* format;
    const engine_observation* obs;
    int count;
  };
  int variable = 2 * n;
  for (const group& g : {group{"%8s %8s   distance %8d %4d\n", dist, ndist},
                         group{"%8s %8s   height d %8d %4d\n", difh, ndifh},
                         group{"%8s %8s   horiz    %8d %4d\n", dir1, ndir1},
                         group{"%8s %8s   verti    %8d %4d\n", dir2, ndir2}}) {
    for (int i = 0; i < g.count; ++i, ++variable) {
      listing_printf(listing, g.format, g.obs[i].from->name, g.obs[i].to->name, variable,
                     variable + m);
    }
  }
}
