// Start of the spreading from the best mutual pair of stations in a local frame,
// and the move of the local network onto the control points.

#include <algorithm>
#include <cmath>
#include <new>

#include "approximation/spread_work.h"
#include "project/listing.h"
#include "vorn/approximation.h"
#include "vorn/lu.h"

// Starts the network from two stations that see each other. colli_spread lists such pairs through
// buildtabpair, chooses one, lays it out with pair_frame on a base line of length 1 and scales the
// result by a bar or by control points. Later, to_control moves the local network onto held
// points, by a full plane transformation with two of them or a shift with one. Positions,
// orientations and states are all kept in the shared spread_work. The small helpers for bars,
// scratch arrays and common points also serve the guessed start.
bool approximation::scale_bars(std::vector<scale_bar>& bars, const char* caller) {
  try {
    for (int d = 0; d < ndist; ++d) {
      const int from = index_of(dist[d].from), to = index_of(dist[d].to);
      if (from >= nsta && from < npt && to >= nsta && to < npt) bars.push_back({d, from, to});
    }
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "in %s: cannot allocate\n", caller);
    return false;
  }
  if (!debug) return true;
  listing_printf(listing, "\nNumber of observed scale bars %d\n", static_cast<int>(bars.size()));
  for (std::size_t e = 0; e < bars.size(); ++e)
    listing_printf(listing, "  %3d   %s %s\n", static_cast<int>(e), points[bars[e].from].name,
                   points[bars[e].to].name);
  return true;
}

// Room for n points plus the two stations, and for three coordinates per point plus the height and
// the two orientations of the pair. It must be called again whenever n grows, as the users index
// by n without checking.
bool approximation::guess_arrays(int n, spread_work& w, const char* caller) {
  try {
    w.common.assign(n + 2, 0);
    w.solution.assign(3 * n + 3, 0.0);
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "%s: cannot allocate isys, app or rhs\n", caller);
    return false;
  }
  return true;
}

// Counts stations as well as targets among the points seen from both, but not b itself. guess_o1o2
// relies on exactly this count.
int approximation::common_shots(int a, int b, spread_work& w) const {
  int count = 0;
  for (const station_sight& sight : w.sights(a)) count += sight.point != b && w.sees(b, sight.point);
  return count;
}

// Returns 0 even if no scale was found; scale_flag then is 0 and the network keeps its base of 1.
// On return the flag is 1 if the network was scaled. Any earlier positions and states in w are
// wiped.
int approximation::colli_spread(int& scale_flag, spread_work& w) {
  std::vector<station_pair> table;
  try {
    if (buildtabpair(table, w) != 0) return -1;
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "In spread: pb with tabpair\n");
    return -1;
  }
  // The first pair with the largest common count of each kind.
  auto best = [&](auto&& eligible) {
    const station_pair* found = nullptr;
    for (const station_pair& row : table)
      if (eligible(row) && (!found || row.common > found->common)) found = &row;
    return found;
  };
  // A bar is preferred to control, and control to a mere large number of common points, even if a
  // pair of a lower kind shares more points.
  const station_pair* with_bar = best([](const station_pair& row) { return row.bar != -1; });
  const station_pair* with_control =
      best([](const station_pair& row) { return row.held[0] >= 2 && row.held[1] >= 2; });
  const station_pair* plain = best([](const station_pair&) { return true; });
  if (!plain) return -1;  // start_spread counted a pair

  const station_pair* chosen = plain;
  const char* kind = "";
  scale_flag = 0;
  if (with_bar) {
    chosen = with_bar;
    scale_flag = 1;
    kind = " (with scale bar)";
  } else if (with_control) {
    chosen = with_control;
    // The value 2 is internal: below it turns into 1 if the control gives a scale and into 0 if
    // not.
    scale_flag = 2;
    kind = " (with control)";
  }
  const int s = chosen->s, m = chosen->m;
  if (debug)
    listing_printf(listing, "the best pair%s is:  %s  %s\n", kind, points[s].name, points[m].name);

  // Clears states and positions from earlier attempts, so it must come before pair_frame fills in
  // the new ones.
  std::fill(w.station.begin(), w.station.end(), station_unknown);
  std::fill(w.target.begin(), w.target.end(), target_unknown);
  std::fill(w.xap.begin(), w.xap.end(), 0.0);
  std::fill(w.yap.begin(), w.yap.end(), 0.0);
  pair_frame(s, m, w);

  double scale = 1.0;
  // Length of P-Q in the local frame against the true length; false when the
  // two coincide locally and give no scale.
  auto scale_from = [&](int p, int q, double true_length, double dz) {
    // With a local length of 0.4 and a true one of 2.0 the factor is 5. The negated comparison
    // also refuses a length that is not a number; scale then stays at 1.
    const double local = std::sqrt((w.xap[q] - w.xap[p]) * (w.xap[q] - w.xap[p]) +
                                   (w.yap[q] - w.yap[p]) * (w.yap[q] - w.yap[p]) + dz * dz);
    if (!(local > 0.0)) return false;
    scale = true_length / local;
    return true;
  };
  if (scale_flag == 1) {
    const engine_observation& bar = dist[chosen->bar];
    const int p = index_of(bar.from), q = index_of(bar.to);
    if (p < nsta || p >= npt || q < nsta || q >= npt) {
      listing_printf(listing, "In spread: Strange pb with iscale and scale bars\n");
      return -1;
    }
    // In a plane network both heights stay 0 and the bar is compared by its horizontal length.
    double height[2] = {0.0, 0.0};
    if (dim == 3) {
      // Heights over the first station from its last zenith angle to each end.
      bool found[2] = {false, false};
      for (int k = 0; k < ndir2; ++k) {
        if (dir2[k].from != &points[s]) continue;
        for (int e = 0; e < 2; ++e) {
          const int end = e == 0 ? p : q;
          if (dir2[k].to != &points[end]) continue;
          // The first station is the origin, so the hypotenuse of the local coordinates is its
          // horizontal distance to the end. Only the difference of the two heights is used, so the
          // station's own height drops out.
          height[e] = std::tan(dir2[k].val) * std::hypot(w.xap[end], w.yap[end]);
          found[e] = true;
        }
      }
      if (!found[0] || !found[1]) {
        listing_printf(listing, "Strange in colli_spread: Cannot scale with the SB\n");
        scale_flag = 0;
      }
    }
    if (scale_flag == 1) {
      if (!scale_from(p, q, bar.val, height[1] - height[0]))
        scale_flag = 0;
      else if (debug)
        listing_printf(listing, "Observed scale bar gives a scale factor of %15.5lf\n", scale);
    }
  } else if (scale_flag == 2) {
    // The counts in the table are per coordinate and do not say which points are held, so two
    // common points held in the plane are looked up here.
    int control[2] = {-1, -1};
    int found = 0;
    for (int p = 0; p < npt && found < 2; ++p)
      if (p != s && p != m && w.sees(s, p) && w.sees(m, p) && held_plane(p)) control[found++] = p;
    const double* a = found == 2 ? points[control[0]].xpt : nullptr;
    const double* b = found == 2 ? points[control[1]].xpt : nullptr;
    // The count must be tested first: a and b are null unless both points were found.
    if (found < 2 ||
        !scale_from(control[0], control[1], std::hypot(b[0] - a[0], b[1] - a[1]), 0.0)) {
      if (debug) listing_printf(listing, "Could not scale with the control\n");
      scale_flag = 0;
    } else {
      if (debug) listing_printf(listing, "Control points give a scale factor of %15.5lf\n", scale);
      scale_flag = 1;
    }
  }
  if (scale_flag == 0) listing_printf(listing, "colli_spread: Could not scale \n");
  // The first station stays at the origin and the second moves from (1, 0) to (scale, 0).
  // Orientations need no change.
  for (int p = 0; p < npt; ++p) {
    w.xap[p] *= scale;
    w.yap[p] *= scale;
  }
  return 0;
}

// Makes one row per pair of stations that see each other. Allocation failures in the table itself
// are not caught here but in colli_spread.
int approximation::buildtabpair(std::vector<station_pair>& table, spread_work& w) {
  std::vector<scale_bar> bars;
  if (!scale_bars(bars, "buildtabpair")) return -1;
  std::vector<char> flagged(bars.size());
  for (int s = 0; s < nsta; ++s) {
    if (w.pairs[s] <= 0) continue;
    bool any_flagged = false;
    for (std::size_t e = 0; e < bars.size(); ++e) {
      // Worked out once per station s and then reused for each of its partners.
      flagged[e] = w.sees(s, bars[e].from) && w.sees(s, bars[e].to);
      any_flagged = any_flagged || flagged[e];
    }
    for (const station_sight& mutual : w.sights(s)) {
      const int m = mutual.point;
      // Requiring m > s enters each pair once, and the sight back from m makes it mutual.
      if (m <= s || m >= nsta || !w.sees(m, s)) continue;
      station_pair row{s, m, 0, -1, {0, 0, 0}};
      for (const station_sight& sight : w.sights(s)) {
        const int t = sight.point;
        // Only targets are counted at first; stations come in only if the counts turn out too
        // small.
        if (t < nsta || !w.sees(m, t)) continue;
        ++row.common;
        for (int k = 0; k < 3; ++k) row.held[k] += points[t].n0[k] == code_fixed;
      }
      for (std::size_t e = 0; any_flagged && e < bars.size(); ++e) {
        // The first bar seen whole from both stations is recorded, by its index among the
        // distances.
        if (!flagged[e] || !w.sees(m, bars[e].from) || !w.sees(m, bars[e].to)) continue;
        row.bar = bars[e].distance;
        break;
      }
      table.push_back(row);
    }
  }
  const bool few = std::all_of(table.begin(), table.end(),
                               [](const station_pair& row) { return row.common < 3; });
  // The test above is also true for an empty table, hence the second condition. All rows are
  // recounted, so that they stay comparable: a pair with two common targets and two common
  // stations goes from 2 to 4.
  if (few && !table.empty()) {
    if (debug) listing_printf(listing, "\nMust count the theodolites in the common shots\n");
    for (station_pair& row : table) row.common = common_shots(row.s, row.m, w);
  }
  if (debug) {
    listing_printf(listing, "\nNumber of collimating pairs %d\n", static_cast<int>(table.size()));
    for (std::size_t i = 0; i < table.size(); ++i) {
      const station_pair& row = table[i];
      listing_printf(listing, "  %3d   %s %s  %3d %3d %3d%2d%2d\n", static_cast<int>(i),
                     points[row.s].name, points[row.m].name, row.common, row.bar, row.held[0],
                     row.held[1], row.held[2]);
    }
  }
  return 0;
}

// Needs sights in both directions between a and b. Azimuth is direction plus orientation: from a
// to b it is 0, from b to a it is pi. Readings of 0.3 at a and 0.5 at b thus give orientations of
// -0.3 and about 2.642.
void approximation::pair_frame(int a, int b, spread_work& w) {
  w.xap[a] = w.yap[a] = 0.0;
  w.ori[a] = -dir1[w.direction(a, b)].val;
  w.station[a] = station_known;
  w.xap[b] = 1.0;
  w.yap[b] = 0.0;
  w.ori[b] = pi - dir1[w.direction(b, a)].val;
  w.station[b] = station_known;
  for (int t = nsta; t < npt; ++t) {
    if (!w.sees(a, t) || !w.sees(b, t)) continue;
    intersect(a, b, t, w);
    w.state(t) = target_known;
  }
  for (int p = 0; p < nsta; ++p) {
    if (p == a || p == b || !w.sees(a, p) || !w.sees(b, p)) continue;
    intersect(a, b, p, w);
    // The station now has a position but no orientation, so it is placed rather than known.
    w.station[p] = station_placed;
  }
}

// Uses the first two points held in the plane, in index order. Without any control the network
// stays in its local frame and the result is still 0; only a failed transformation gives -5.
int approximation::to_control(spread_work& w) {
  if (debug) listing_printf(listing, "Must do transformations.. \n");
  int control[2] = {-1, -1};
  int found = 0;
  for (int p = 0; p < npt && found < 2; ++p)
    if (held_plane(p)) control[found++] = p;
  if (found == 2) {
    if (debug)
      listing_printf(listing, "use points %s and %s\n", points[control[0]].name,
                     points[control[1]].name);
    if (t2pt(control[0], control[1], w) != 0) {
      listing_printf(listing, "In spread: stop in t2pt\n");
      return -5;
    }
  } else if (found == 1) {
    if (debug) listing_printf(listing, "only 1 point %s \n", points[control[0]].name);
    shift_1pt(control[0], w);
  } else if (debug) {
    listing_printf(listing, "no control found \n");
  }
  return 0;
}

// Two points give four equations for a, b, tx and ty, so rotation, scale and shift are fixed
// without redundancy. If both points coincide locally, the matrix is singular. Local (0, 0) and
// (1, 0) held at (10, 10) and (10, 12) give a = 0, b = 2, tx = ty = 10: a quarter turn with scale
// 2.
int approximation::t2pt(int p, int q, spread_work& w) {
  // x' = a x - b y + tx, y' = b x + a y + ty through both control points.
  double matrix[4][4] = {{w.xap[p], -w.yap[p], 1.0, 0.0},
                         {w.yap[p], w.xap[p], 0.0, 1.0},
                         {w.xap[q], -w.yap[q], 1.0, 0.0},
                         {w.yap[q], w.xap[q], 0.0, 1.0}};
  double* rows[4] = {matrix[0], matrix[1], matrix[2], matrix[3]};
  // Holds the control coordinates on entry to lu_solve and the four parameters afterwards.
  double unknowns[4] = {points[p].xpt[0], points[p].xpt[1], points[q].xpt[0], points[q].xpt[1]};
  int pivots[4];
  double sign = 1.0;
  if (ludcmp(rows, 4, pivots, sign, listing) != 0) return -1;
  lu_solve(rows, 4, pivots, unknowns);
  const double a = unknowns[0], b = unknowns[1], tx = unknowns[2], ty = unknowns[3];
  const double rotation = std::atan2(b, a);
  if (debug) {
    listing_printf(listing, "tx   %15.5lf\n", tx);
    listing_printf(listing, "ty   %15.5lf\n", ty);
    listing_printf(listing, "scale in t2pt %15.5lf\n", std::hypot(a, b));
  }
  for (int i = 0; i < npt; ++i) {
    // Both old coordinates are saved first, since each new one needs the two of them.
    const double x = w.xap[i], y = w.yap[i];
    w.xap[i] = a * x - b * y + tx;
    w.yap[i] = b * x + a * y + ty;
  }
  // Directions are unchanged readings, so turning the network by an angle raises each station's
  // orientation by the same angle.
  for (int s = 0; s < nsta; ++s) w.ori[s] += rotation;
  return 0;
}

void approximation::shift_1pt(int p, spread_work& w) {
  // Taken before the loop, because the loop moves point p too. A single point fixes neither
  // rotation nor scale, so orientations and distances stay as they are.
  const double dx = points[p].xpt[0] - w.xap[p];
  const double dy = points[p].xpt[1] - w.yap[p];
  for (int i = 0; i < npt; ++i) {
    w.xap[i] += dx;
    w.yap[i] += dy;
  }
}
