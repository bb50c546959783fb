// A guessed start for a network with no known station, no resectable station
// and no mutual pair: two stations with common points and zenith angles give a
// small 3-D solution in a local frame. And the diagnosis of a station that the
// spreading cannot place.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <numbers>

#include "approximation/spread_work.h"
#include "listing/engine_text.h"
#include "project/listing.h"
#include "vorn/approximation.h"
#include "vorn/lu.h"

namespace {

// Builds a starting network from two stations when nothing better is available. guess_spread picks
// the pair, guess_o1o2 tries a grid of orientation pairs, and guess_solve refines the winner by
// least squares in a frame with the first station at the origin and the second at x = 1. The pair
// and its common points travel in w.common, whose last two entries are the stations, and
// coordinates travel in w.solution; guess_arrays must size both first. The result is then scaled
// by a bar and turned to a held orientation if there is one. Patch_spread reuses the grid search
// only to diagnose one station.
constexpr double pi = std::numbers::pi;

// Square of the zenith-angle misfit of point (x, y, z) seen from the station at
// (xs, 0) with height hs, added to `sum`.
void guess_misfit(double x, double y, double z, double xs, double hs, double v, double& sum) {
  // The height difference over the horizontal distance gives the computed elevation; the
  // difference is wrapped so that two angles on either side of pi do not count as a full turn
  // apart.
  const double e = std::atan2(z - hs, std::hypot(y, x - xs));
  const double misfit = wrap_angle(v - e);
  sum += misfit * misfit;
}

// Sector of an azimuth in [-pi, pi]: 1 east, 3 north, 5 west, 7 south, the
// even numbers between; `margin` widens the four axes.
int sector(double az, double margin) {
  // Intervals are closed below and open above, so a border value belongs to one sector only. With
  // a margin of 0.1, sector 3 runs from about 1.471 to 1.671: azimuth 1.5 falls in it, while 1.4
  // is still sector 2.
  const double half = pi / 2.0;
  if (az >= -margin && az < margin) return 1;
  if (az >= margin && az < half - margin) return 2;
  if (az >= half - margin && az < half + margin) return 3;
  if (az >= half + margin && az < pi - margin) return 4;
  if (az >= pi - margin || az < -pi + margin) return 5;
  if (az >= -pi + margin && az < -half - margin) return 6;
  if (az >= -half - margin && az < -half + margin) return 7;
  return 8;
}

// Exact sector of the first station's azimuth (no margin, the axes alone).
int exact_sector(double az) {
  // The axes are matched by equality, so an azimuth a hair off an axis already falls in the even
  // sector beside it. Both pi and -pi count as west.
  if (az == 0.0) return 1;
  if (az == pi / 2.0) return 3;
  if (az == pi || az == -pi) return 5;
  if (az == -pi / 2.0) return 7;
  if (az > 0.0) return az < pi / 2.0 ? 2 : 4;
  return az > -pi / 2.0 ? 8 : 6;
}

// Whether rays from (0, 0) and (1, 0) with these sectors meet in front of both.
bool rays_meet(int s1, int s2) {
  // The second station lies to the east of the first. A ray going north-east from the first can
  // therefore meet any second ray in the upper half, but one going north or north-west needs a
  // second ray that also heads north to west. The lower half mirrors this, and a ray along the
  // base line meets only another one along it.
  switch (s1) {
    case 1:
      return s2 == 1 || s2 == 5;
    case 2:
      return s2 >= 1 && s2 <= 5;
    case 3:
    case 4:
      return s2 >= 3 && s2 <= 5;
    case 5:
      return s2 == 5;
    case 6:
    case 7:
      return s2 >= 5 && s2 <= 7;
    default:
      return s2 >= 5 || s2 == 1;
  }
}

// Plane intersection of rays from (0, 0) and (1, 0); the origin when parallel.
void plane_meet(double az1, double az2, double& x, double& y) {
  // Both rays satisfy y = t1 * x and y = t2 * (x - 1), hence x = t2 / (t2 - t1). With azimuths of
  // 45 and 135 degrees, t1 = 1 and t2 = -1 give (0.5, 0.5). A tangent does not tell a ray from its
  // backward extension, so this alone cannot show that the point is in front of the stations;
  // rays_meet decides that.
  const double t1 = std::tan(az1), t2 = std::tan(az2);
  if (std::fabs(t2 - t1) <= 1e-5) {
    x = y = 0.0;
    return;
  }
  x = t2 / (t2 - t1);
  y = t1 * x;
}

// Normal equations of the guessed start: m unknowns (x, y, z per point, then h2,
// o1, o2), full m x m matrix with row pointers.
struct guess_normals {
  // The row pointers lead into this object's own cells, so a copy of the struct would still point
  // at the cells of the source. The cells must not be resized after construction.
  explicit guess_normals(int m) : m(m), cells(static_cast<std::size_t>(m) * m), rhs(m) {
    for (int i = 0; i < m; ++i) rows.push_back(&cells[static_cast<std::size_t>(i) * m]);
  }
  // Needed before each iteration, because add only accumulates.
  void clear() {
    std::fill(cells.begin(), cells.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
  }
  // One observation with weight 1: coefficients at the given columns, misfit w.
  template <std::size_t N>
  void add(const int (&columns)[N], const double (&coefs)[N], double misfit) {
    // Adds the outer product of the coefficients to the matrix and coefficient times misfit to the
    // right side. Both triangles are filled, as the LU solver gets a full matrix. The columns must
    // differ from one another within one call.
    for (std::size_t i = 0; i < N; ++i) {
      for (std::size_t j = 0; j < N; ++j) rows[columns[i]][columns[j]] += coefs[i] * coefs[j];
      rhs[columns[i]] += coefs[i] * misfit;
    }
  }
  int m;
  std::vector<double> cells;
  std::vector<double*> rows;
  std::vector<double> rhs;
};

// Direction r and elevation v of point k at (x, y, z) from a base station at
// (xs, 0, hs) with orientation o; kind 1 the first base station, 2 the second
// (whose height is the unknown m - 3).
void guess_normal(guess_normals& n, int k, double x, double y, double z, int kind, double xs,
                  double hs, double o, double r, double v, double& sum) {
  // The last three columns are h2, o1 and o2, in that order, so both orientation columns are
  // counted back from m.
  const int m = n.m;
  const double dx = x - xs, hd2 = y * y + dx * dx, hd = std::sqrt(hd2);
  const int o_column = kind == 1 ? m - 2 : m - 1;
  // Model: direction = azimuth - orientation. The misfit is observed minus computed, so the solved
  // corrections are added to the unknowns. The coefficients below are the derivatives of the
  // computed value, which is why the orientation gets -1.
  const double direction_misfit = wrap_angle(r - wrap_angle(std::atan2(y, dx) - o));
  n.add({3 * k, 3 * k + 1, o_column}, {-y / hd2, dx / hd2, -1.0}, direction_misfit);

  // hd and hd2 are divisors here and above, so the point must not lie straight over or under the
  // station.
  const double dz = z - hs, d2 = hd2 + dz * dz;
  const double zenith_misfit = wrap_angle(v - std::atan2(dz, hd));
  const double cx = -dz * dx / (hd * d2), cy = -dz * y / (hd * d2), cz = hd / d2;
  // The height of the first station is fixed at 0 and has no column. The second station's height
  // has one, with the opposite sign of the point's own height coefficient, since only their
  // difference matters.
  if (kind == 2)
    n.add({3 * k, 3 * k + 1, 3 * k + 2, m - 3}, {cx, cy, cz, -hd / d2}, zenith_misfit);
  else
    n.add({3 * k, 3 * k + 1, 3 * k + 2}, {cx, cy, cz}, zenith_misfit);
  sum += direction_misfit * direction_misfit + zenith_misfit * zenith_misfit;
}

}  // namespace

// Returns 0 on success, -1 without usable zenith angles or memory for the bars, -3 without a pair
// sharing three points, -4 without scratch memory, -9 when the grid search fails and -5 when the
// solution fails. scale_flag is set to 1 only when a bar gave the scale; otherwise it keeps the
// caller's value.
int approximation::guess_spread(int& scale_flag, spread_work& w) {
  bool varies = false;
  // One zenith value other than zero is enough to pass. Heights are what separates the grid
  // candidates, so a start from horizontal directions alone is refused.
  for (int k = 0; k < ndir2 && !varies; ++k) varies = dir2[k].val != 0.0;
  if (dim != 3 || !varies) {
    listing_printf(listing, "\nguess_spread: dead end!\n");
    listing_printf(listing, "Requires variations in zenith angles\n\n");
    return -1;
  }
  std::vector<scale_bar> bars;
  if (!scale_bars(bars, "guess_spread")) return -1;

  if (nsta < 2) {
    listing_printf(listing, "In guess_spread:\n");
    listing_printf(listing, "Cannot find 2 theodolites with at least 3 common shots\n");
    return -3;
  }
  // The single known station becomes the first of the pair. A second known station means that a
  // start already exists, and the function leaves with 0 before changing anything.
  int it1 = -1;
  for (int s = 0; s < nsta; ++s) {
    if (w.station[s] != station_known) continue;
    if (it1 >= 0) {
      listing_printf(listing, "\nin guess_spread: already at least 2 theos known\n");
      listing_printf(listing, "                 should not be here!!!\n");
      return 0;
    }
    it1 = s;
  }
  // Without a known station, an oriented one is preferred to a placed one. Both searches run from
  // the highest index down, and station 0 is the last resort.
  for (int wanted : {station_oriented, station_placed})
    for (int s = 0; s < nsta && it1 < 0; ++s)
      if (w.station[nsta - 1 - s] == wanted) it1 = nsta - 1 - s;
  if (it1 < 0) it1 = 0;

  // A partner that sees both ends of a bar also seen by the first station is preferred, because
  // that bar can later fix the scale.
  int it2 = -1;
  const scale_bar* bar = nullptr;
  for (const scale_bar& b : bars) {
    if (!w.sees(it1, b.from) || !w.sees(it1, b.to)) continue;
    for (int s = 0; s < nsta; ++s) {
      if (s == it1 || !w.sees(s, b.from) || !w.sees(s, b.to)) continue;
      it2 = s;
      bar = &b;
      break;
    }
  }
  int n = it2 >= 0 ? common_shots(it1, it2, w) : 0;
  // The bar pair is given up if it shares fewer than three points. The search below then takes
  // over with n as the count to beat; on a tie the lower station index stays.
  if (n < 3) bar = nullptr;
  if (!bar) {
    for (int s = 0; s < nsta; ++s) {
      if (s == it1) continue;
      const int c = common_shots(it1, s, w);
      if (c > n) {
        n = c;
        it2 = s;
      }
    }
  }
  if (debug) {
    listing_printf(listing, "\nin guess_spread: the 2 chosen theodolites are:\n");
    listing_printf(listing, "      it1= %s\n", points[it1].name);
    if (it2 >= 0) listing_printf(listing, "      it2= %s\n", points[it2].name);
    listing_printf(listing, "They have %d common shots\n", n);
    if (bar)
      listing_printf(listing, "They observed the scale bar: %s %s\n", points[bar->from].name,
                     points[bar->to].name);
  }
  if (n < 3) {
    listing_printf(listing, "In guess_spread:\n");
    listing_printf(listing, "Cannot find 2 theodolites with at least 3 common shots\n");
    return -3;
  }
  // Must come before the grid search, which writes n point indices plus the two stations into
  // w.common.
  if (!guess_arrays(n, w, "guess_spread")) return -4;
  double o1 = 0.0, o2 = 0.0;
  if (guess_o1o2(it1, it2, n, w, o1, o2) < 0) return -9;
  if (guess_solve(n, o1, o2, w) < 0) {
    listing_printf(listing, "in guess_spread: cannot solve\n");
    return -5;
  }

  if (!bar && ndist > 0) listing_printf(listing, "\n\nTO DO: Must check the scaling\n\n");
  if (bar) {
    // Heights of the bar's ends in the local solution (kept points only).
    double z[2] = {0.0, 0.0};
    bool found[2] = {false, false};
    // Only the first w.kept triples of w.solution belong to points. Weak points were intersected
    // in the plane afterwards and have no height there.
    for (int i = 0; i < w.kept; ++i)
      for (int e = 0; e < 2; ++e)
        if (w.common[i] == (e == 0 ? bar->from : bar->to)) {
          z[e] = w.solution[3 * i + 2];
          found[e] = true;
        }
    if (!found[0] || !found[1]) {
      listing_printf(listing, "in guess_spread: strange, no z for scaling\n");
    } else {
      const int p = bar->from, q = bar->to;
      // The local length is taken in space, since a bar may be inclined. xap and yap still hold
      // the local frame with a base of 1.
      const double d2 = (z[0] - z[1]) * (z[0] - z[1]) +
                        (w.yap[p] - w.yap[q]) * (w.yap[p] - w.yap[q]) +
                        (w.xap[p] - w.xap[q]) * (w.xap[p] - w.xap[q]);
      // The limit is on the square: bar ends closer than 0.001 of the base line give no scale, and
      // the frame then stays unscaled.
      if (d2 > 1e-6) {
        const double scale = dist[bar->distance].val / std::sqrt(d2);
        if (debug) listing_printf(listing, "in guess_spread: scale factor %15.5lf\n", scale);
        // The second station stood at x = 1, so its new x is the scale itself. A bar of 2.0 with a
        // local length of 0.5 gives 4, which puts the station at (4, 0). Orientations do not
        // depend on scale.
        w.xap[it2] = scale;
        // Runs over all n points, weak ones included; guess_solve has put them back behind the
        // kept ones.
        for (int i = 0; i < n; ++i) {
          w.xap[w.common[i]] *= scale;
          w.yap[w.common[i]] *= scale;
        }
        scale_flag = 1;
      }
    }
  }

  // Must follow the scaling, which assumes that the second station is still on the x axis, and
  // must precede the status change below, because it reads the status the first station had on
  // entry.
  if (w.station[it1] == station_known || w.station[it1] == station_oriented) {
    // Turn the local frame onto the held orientation of the first station.
    const double rot = w.ori[it1] + points[it1].xex[2];
    const double c = std::cos(rot), s = std::sin(rot);
    w.ori[it1] -= rot;
    w.ori[it2] -= rot;
    const double x2 = w.xap[it2];
    // The whole frame turns by -rot about the first station, which stays at the origin. With rot =
    // pi / 2, a second station at (1, 0) moves to (0, -1).
    w.xap[it2] = x2 * c;
    w.yap[it2] = -x2 * s;
    for (int i = 0; i < n; ++i) {
      const int p = w.common[i];
      const double x = w.xap[p], y = w.yap[p];
      w.xap[p] = x * c + y * s;
      w.yap[p] = y * c - x * s;
    }
  }
  w.station[it1] = w.station[it2] = station_known;
  if (debug) {
    listing_printf(listing, "\nat the end of guess spread\n");
    listing_printf(listing, "theo status\n");
    for (int s = 0; s < nsta; ++s)
      listing_printf(listing, "itheo[%d] = %d %12.2lf%12.2lf%12.2lf\n", s, w.station[s], w.xap[s],
                     w.yap[s], w.ori[s]);
    listing_printf(listing, "targets status\n");
    for (int t = nsta; t < npt; ++t)
      listing_printf(listing, "iobj[%d] = %d %12.2lf%12.2lf\n", t - nsta, w.state(t), w.xap[t],
                     w.yap[t]);
  }
  return 0;
}

// Fills w.common with the common points in index order, followed by the two stations, then
// searches the orientations. n must equal the count from common_shots; a mismatch either way
// returns -4, before or after the list is full. If no grid node is acceptable the result is -5.
int approximation::guess_o1o2(int it1, int it2, int n, spread_work& w, double& o1, double& o2) {
  int found = 0;
  for (int p = 0; p < npt; ++p) {
    if (p == it1 || p == it2 || !w.sees(it1, p) || !w.sees(it2, p)) continue;
    if (found == n) {
      listing_printf(listing, "guess_spread: Strange more common shots\n");
      return -4;
    }
    w.common[found++] = p;
  }
  if (found < n) {
    listing_printf(listing, "guess_spread: Strange number of common shots\n");
    return -4;
  }
  // The helpers read the stations at positions n and n + 1, so the point count passed to them must
  // always match this layout.
  w.common[n] = it1;
  w.common[n + 1] = it2;
  // A rejected node reports 9999, which can never go below this start value, so any stays false if
  // every node is rejected.
  double best = 999.0;
  bool any = false;
  double a = 0.0;
  // Up to 400 combinations in steps of 18 degrees, from 0 to 342 degrees for each station. The
  // strict comparison keeps the first of equal nodes.
  for (int i = 0; i < 20; ++i, a += pi / 10.0) {
    double b = 0.0;
    for (int j = 0; j < 20; ++j, b += pi / 10.0) {
      const double misfit = guess_check(n, a, b, w);
      if (misfit < best) {
        best = misfit;
        o1 = a;
        o2 = b;
        any = true;
      }
    }
  }
  if (!any) {
    listing_printf(listing, "guess_o1o2: Guessing loop failed\n");
    return -5;
  }
  // Brings the grid range of 0 to 1.9 pi down to the range around zero: 1.5 pi becomes -0.5 pi.
  if (o1 > pi) o1 -= 2.0 * pi;
  if (o2 > pi) o2 -= 2.0 * pi;
  return 0;
}

// Sum of squared elevation misfits for one orientation pair, or 9999 if some pair of rays does not
// meet. It overwrites w.solution on each call. The sum is not divided by n, as the values compared
// all come from the same set of points.
double approximation::guess_check(int n, double o1, double o2, spread_work& w) {
  if (debug) listing_printf(listing, "guess_check with o1,o2 %9.3lf%9.3lf\n", o1, o2);
  if (guess_approx(n, w, o1, o2) < 0) return 9999.0;
  if (debug) listing_printf(listing, "guess_approx pass with %9.5lf %19.5lf\n", o1, o2);
  const int it1 = w.common[n], it2 = w.common[n + 1];
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const int p = w.common[i];
    const double* xyz = &w.solution[3 * i];
    // Heights were computed from this station's own angle, so its misfit is practically zero for
    // elevations within a quarter turn of the horizontal. The second station, taken at height 0 as
    // well, does the real sorting of the candidates.
    guess_misfit(xyz[0], xyz[1], xyz[2], 0.0, 0.0, paired_elevation(w.direction(it1, p)), sum);
    guess_misfit(xyz[0], xyz[1], xyz[2], 1.0, 0.0, paired_elevation(w.direction(it2, p)), sum);
  }
  if (debug) listing_printf(listing, "guess_check returns %15.5lf\n", sum);
  return sum;
}

// Intersects the n points for given orientations and writes x, y, z into w.solution. The first
// pair of rays that does not meet ends it with -1, leaving earlier triples overwritten.
int approximation::guess_approx(int n, spread_work& w, double o1, double o2) {
  const int it1 = w.common[n], it2 = w.common[n + 1];
  for (int i = 0; i < n; ++i) {
    const int p = w.common[i];
    const int k1 = w.direction(it1, p), k2 = w.direction(it2, p);
    const double az1 = wrap_angle(dir1[k1].val + o1);
    const double az2 = wrap_angle(dir1[k2].val + o2);
    // The margin is given to the second ray only. An example of a rejection: azimuths 0.5 and -1.0
    // are sectors 2 and 8, one ray going up and the other down.
    if (!rays_meet(exact_sector(az1), sector(az2, 0.1))) return -1;
    double x = 0.0, y = 0.0;
    plane_meet(az1, az2, x, y);
    w.solution[3 * i] = x;
    w.solution[3 * i + 1] = y;
    // The height comes from the first station alone, which is the origin of the frame; its
    // elevation is carried over the horizontal distance.
    w.solution[3 * i + 2] = std::tan(paired_elevation(k1)) * std::hypot(x, y);
  }
  return 0;
}

// Refines o1 and o2 in place, writes the local positions and orientations of the pair and its
// points, and updates the point states. The status of the two stations themselves is left to the
// caller. Returns -1 on any failure.
int approximation::guess_solve(int n, double& o1, double& o2, spread_work& w) {
  const int it1 = w.common[n], it2 = w.common[n + 1];
  auto list_entries = [&]() {
    for (std::size_t i = 0; i < w.common.size(); ++i)
      listing_printf(listing, "isys[%4d] = %d\n", static_cast<int>(i), w.common[i]);
  };
  if (debug) {
    listing_printf(listing, "\nguess_solve with o1,o2 = %10.5lf%10.5lf\n", o1, o2);
    list_entries();
  }
  // Angle at which the two rays cross. The difference is wrapped again, since two wrapped azimuths
  // can differ by up to a full turn.
  auto ray_angle = [&](int p) {
    return wrap_angle(wrap_angle(dir1[w.direction(it2, p)].val + o2) -
                      wrap_angle(dir1[w.direction(it1, p)].val + o1));
  };
  std::vector<int> kept, weak;
  try {
    for (int i = 0; i < n; ++i) {
      const int p = w.common[i];
      // Rays crossing at less than 18 degrees fix a position poorly. With five points, four of
      // them narrow, the first two narrow ones become weak and the other two are kept, because
      // then only three remain.
      const bool narrow = std::fabs(ray_angle(p)) < pi / 10.0;
      if (narrow && debug)
        listing_printf(listing, "!!too weak intersection for %s\n", points[p].name);
      // At least three points always stay.
      if (narrow && n - static_cast<int>(weak.size()) > 3)
        weak.push_back(p);
      else
        kept.push_back(p);
    }
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "guess_solve: cannot allocate iweak\n");
    return -1;
  }
  const int nk = static_cast<int>(kept.size());
  // Temporary layout: the kept points move to the front with the stations right behind, as
  // guess_approx expects for nk points. This overwrites weak entries, which survive in the weak
  // vector until they are put back at the end.
  std::copy(kept.begin(), kept.end(), w.common.begin());
  w.common[nk] = it1;
  w.common[nk + 1] = it2;
  if (debug && !weak.empty()) {
    listing_printf(listing, "\n%d weak shots over %d shots\n\n", static_cast<int>(weak.size()), n);
    list_entries();
  }
  // w.solution still holds the last grid node tried, not the best one, so the coordinates must be
  // computed again for the chosen orientations.
  if (guess_approx(nk, w, o1, o2) < 0) {
    listing_printf(listing, "guess_solve: bad return from guess_approx!\n");
    return -1;
  }
  const int m = 3 * nk + 3;
  // The unknowns live in w.solution itself, so the refined heights are still there when
  // guess_spread looks for the ends of its bar.
  double* unknowns = w.solution.data();
  unknowns[m - 3] = 0.0;
  unknowns[m - 2] = o1;
  unknowns[m - 1] = o2;

  // Each point brings four observations and three unknowns, and three more unknowns are shared.
  // Three points thus give 12 observations for 12 unknowns, and the grid values are used without
  // refinement; four give 16 for 15.
  const int iterations = nk == 3 ? 0 : 3;
  if (iterations > 0) {
    std::unique_ptr<guess_normals> normals;
    std::vector<int> pivots;
    try {
      normals = std::make_unique<guess_normals>(m);
      pivots.resize(m);
    } catch (const std::bad_alloc&) {
      listing_printf(listing, "guess_solve: cannot allocate mat, indx or rhssav\n");
      return -1;
    }
    // Coefficients and misfits are formed again from the current unknowns each time, as the model
    // is not linear.
    for (int iteration = 1; iteration <= iterations; ++iteration) {
      normals->clear();
      double sum = 0.0;
      for (int k = 0; k < nk; ++k) {
        const int p = w.common[k];
        const double* xyz = &unknowns[3 * k];
        const int k1 = w.direction(it1, p), k2 = w.direction(it2, p);
        guess_normal(*normals, k, xyz[0], xyz[1], xyz[2], 1, 0.0, 0.0, unknowns[m - 2],
                     dir1[k1].val, paired_elevation(k1), sum);
        guess_normal(*normals, k, xyz[0], xyz[1], xyz[2], 2, 1.0, unknowns[m - 3], unknowns[m - 1],
                     dir1[k2].val, paired_elevation(k2), sum);
      }
      double sign = 1.0;
      if (ludcmp(normals->rows.data(), m, pivots.data(), sign, listing) != 0) {
        listing_printf(listing, "guess_solve: cannot solve at iteration %d\n", iteration);
        return -1;
      }
      lu_solve(normals->rows.data(), m, pivots.data(), normals->rhs.data());
      for (int i = 0; i < m; ++i) unknowns[i] += normals->rhs[i];
    }
  }
  o1 = unknowns[m - 2];
  o2 = unknowns[m - 1];

  w.xap[it1] = w.yap[it1] = 0.0;
  w.ori[it1] = o1;
  w.xap[it2] = 1.0;
  w.yap[it2] = 0.0;
  w.ori[it2] = o2;
  if (debug) {
    listing_printf(listing, "\ntheo1  %s  itheo[%d]=%d   %15.5lf %15.5lf    %15.5lf\n",
                   points[it1].name, it1, w.station[it1], w.xap[it1], w.yap[it1], w.ori[it1]);
    listing_printf(listing, "theo2  %s  itheo[%d]=%d   %15.5lf %15.5lf    %15.5lf\n",
                   points[it2].name, it2, w.station[it2], w.xap[it2], w.yap[it2], w.ori[it2]);
  }
  for (int k = 0; k < nk; ++k) {
    const int p = w.common[k];
    w.xap[p] = unknowns[3 * k];
    w.yap[p] = unknowns[3 * k + 1];
    // A common point may itself be a station. It then has a position but no orientation from this
    // solution, so it is only placed, not known.
    w.state(p) = p < nsta ? station_placed : target_known;
    if (debug)
      listing_printf(listing, "       %s  %15.5lf %15.5lf\n", points[p].name, w.xap[p], w.yap[p]);
  }
  // Weak points took no part in the adjustment and are intersected with the refined orientations,
  // in the plane only.
  for (int p : weak) {
    const double az1 = dir1[w.direction(it1, p)].val + o1;
    const double az2 = dir1[w.direction(it2, p)].val + o2;
    plane_meet(az1, az2, w.xap[p], w.yap[p]);
    if (debug)
      listing_printf(listing, "       %s  %15.5lf %15.5lf   weak!!\n", points[p].name, w.xap[p],
                     w.yap[p]);
    w.state(p) = p < nsta ? station_placed : target_known;
    if (p < nsta) continue;
    // Seen by a third station, the point waits for a better intersection.
    for (int s = 0; s < nsta; ++s) {
      if (s == it1 || s == it2 || !w.sees(s, p)) continue;
      w.state(p) = target_unknown;
      if (debug) listing_printf(listing, "not kept\n");
      break;
    }
  }
  w.kept = nk;
  // Restores the layout for n points, kept ones first, so that the caller's scaling and turning
  // also reach the weak ones.
  std::copy(weak.begin(), weak.end(), w.common.begin() + nk);
  w.common[n] = it1;
  w.common[n + 1] = it2;
  return 0;
}

// Reports why station s could not be placed. Returns 0 when the network is not three-dimensional
// or when the trial grid search succeeds, -1 when the known shots contradict the failure or allow
// a direct placement, -5 without a partner, -4 without memory and -9 when the search fails.
int approximation::Patch_spread(int s, spread_work& w) {
  listing_printf(listing, "   Theo : %s has code %d\n", points[s].name, w.station[s]);
  int shots = 0;
  std::vector<int> known;
  for (int p = 0; p < npt; ++p) {
    if (!w.sees(s, p)) continue;
    ++shots;
    const bool is_known = w.known_position(p);
    listing_printf(
        listing,
        p < nsta ? "        shot theo  %s with code %d\n" : "        shot point %s with code %d\n",
        points[p].name, w.state(p));
    if (!is_known) continue;
    known.push_back(p);
    // Stops at the third known shot, so from here on the list has two entries at most.
    if (known.size() == 3) {
      listing_printf(listing, "Patch_spread: Cannot have more than 2 known shots\n");
      return -1;
    }
  }
  listing_printf(listing, "             makes %d shots\n", shots);
  listing_printf(listing, "             makes %d shots on known targets\n",
                 static_cast<int>(known.size()));
  // The first project row with the station's name decides; later rows are not looked at.
  for (int row = 0; row < pproject->n_sta; ++row) {
    const struct edit_sta& sta = pproject->edit_sta[row];
    if (!same_name(sta.name, points[s].name)) continue;
    if (sta.typ == 2 && known.size() == 2) {
      listing_printf(listing, "             total station!\n");
      listing_printf(listing, "easy to do....\n");
      return -1;
    }
    break;
  }
  if (dim != 3) return 0;
  listing_printf(listing, "will try a guess..........\n");
  int partner = -1;
  // A partner must be a known station that sees one of the known shots and shares at least three
  // points with s, the minimum for a guessed start. The first one found is taken.
  for (int p : known) {
    for (int m = 0; m < nsta && partner < 0; ++m)
      if (m != s && w.station[m] == station_known && w.sees(m, p) && common_shots(s, m, w) > 2)
        partner = m;
    if (partner >= 0) break;
  }
  if (partner < 0) {
    listing_printf(listing, "Must search for %s\n", points[s].name);
    return -5;
  }
  listing_printf(listing, "Good pair: %s  %s\n", points[s].name, points[partner].name);
  const int n = common_shots(partner, s, w);
  // Only the scratch of a guessed start is used: the network stays as it is.
  if (!guess_arrays(n, w, "patch_spread")) return -4;
  // The orientations found are dropped; only the success of the search counts.
  double o1 = 0.0, o2 = 0.0;
  if (guess_o1o2(partner, s, n, w, o1, o2) < 0) return -9;
  return 0;
}
