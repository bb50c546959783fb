// Corrections and residuals of the L1 solver, and its debug listings.

#include <cmath>

#include "project/listing.h"
#include "vorn/simplex_solution.h"

// Turns the final basis of the L1 tableau into corrections and residuals and prints them; the
// debug methods print the tableau and the numbering of its variables. While the simplex runs,
// delta holds the value of each row's basic variable. take_results reuses it for one correction
// per unknown, so debugsimplex belongs before that call and list_results after it. A variable
// outside the basis is zero, which is why both result arrays start out cleared.
void simplex_solution::take_results(int rows) {
  // Copied first because delta is about to be resized and refilled by unknown number instead of
  // row number.
  const std::vector<double> values(delta.begin(), delta.begin() + rows);
  delta.assign(total, 0.0);
  residuals.assign(m, 0.0);
  for (int i = 0; i < rows; ++i) {
    // Either half of a split variable may be basic: 2.5 in the row of a negative_unknown with
    // index 3 gives delta[3] = -2.5. An artificial variable falls to the default and leaves no
    // result.
    const variable_class v = classify_variable(basis[i]);
    const double b = values[i];
    switch (v.type) {
      case positive_unknown: delta[v.index] = b; break;
      case negative_unknown: delta[v.index] = -b; break;
      case residual_part: residuals[v.index] = b; break;
      case opposite_residual_part: residuals[v.index] = -b; break;
      default: break;
    }
  }
}

void simplex_solution::list_results() {
  // A negative index prints as 0. The indices in n0 address delta directly, while those in n1
  // count from ncoord.
  auto correction = [&](int unknown) { return unknown >= 0 ? delta[unknown] : 0.0; };
  auto other = [&](int index) { return index >= 0 ? delta[ncoord + index] : 0.0; };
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
  // Angles are listed in gon with the sign of the observation's correction.
  const double angle_mark = pproject->rawtoh(2, 0.05);
  // Runs on across the groups, so their order must be the one in which prepare fills the row
  // factors: with 4 distances, the first height difference reads residuals[4].
  int row = 0;
  for (const group& g : {group{"\n\ndistance residuals\n", dist, ndist, false},
                         group{"\n\nheight differences residuals\n", difh, ndifh, false},
                         group{"\nhorizontal direction residuals\n", dir1, ndir1, true},
                         group{"\nvertical direction residuals\n", dir2, ndir2, true}}) {
    if (g.count > 0) listing_printf(listing, "%s", g.heading);
    for (int i = 0; i < g.count; ++i, ++row) {
      const double v = residuals[row];
      // The observation keeps the residual unconverted; only the listed value goes through htoraw.
      g.obs[i].res = v;
      const double shown = g.angle ? pproject->htoraw(0, pproject->htoraw(2, v)) : v;
      const bool marked = std::fabs(v) > (g.angle ? angle_mark : 0.01);
      listing_printf(listing, "%s %s  %10.6lf %c\n", g.obs[i].from->name, g.obs[i].to->name,
                     shown, marked ? '*' : ' ');
    }
  }
}

void simplex_solution::debugsimplex(int rows, int columns) {
  listing_printf(listing, "\n*** debugsimplex info ***\n");
  listing_printf(listing, "\nRHS    global cost=%15.5lf\n", global_cost);
  for (int i = 0; i < rows; ++i) {
    listing_printf(listing, "%3d%19.5lf%19.5lf%12d\n", i, delta[i], pd[i], basis[i]);
  }
  listing_printf(listing, "cost line part N+\n");
  for (int j = 0; j < columns; ++j) {
    listing_printf(listing, "%3d%19.5lf%12d\n", j, cost[j], column_variable[j]);
  }
  listing_printf(listing, "matrix part N+\n");
  // Seven columns to a block: 10 columns print as 0 to 6, then 7 to 9, each block with all the
  // rows.
  for (int first = 0; first < columns; first += 7) {
    const int last = first + 7 < columns ? first + 7 : columns;
    listing_printf(listing, "%3s", " ");
    for (int j = first; j < last; ++j) listing_printf(listing, "%9d", j);
    listing_printf(listing, "\n");
    for (int i = 0; i < rows; ++i) {
      listing_printf(listing, "%5d", i);
      for (int j = first; j < last; ++j) listing_printf(listing, "%9.3lf", tableau[i][j]);
      listing_printf(listing, "\n");
    }
  }
  listing_printf(listing, "\n*** end of debugsimplex ***\n\n");
}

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
  // Must follow the numbering of classify_variable: with total = 6 and m = 10 the first
  // observation is variable 12 and its complement 22. m therefore has to be the final row count by
  // now.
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
