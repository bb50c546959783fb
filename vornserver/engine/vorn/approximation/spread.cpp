// Spreading of the network from what is known: polar points of distance-measuring
// instruments on known points, resections, intersections, then heights.

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "approximation/spread_work.h"
#include "project/listing.h"
#include "vorn/approximation.h"

// Works in the plane on arrays in spread_work and writes to the points once all stations are
// placed; the exception is start_spread, which puts polar points there directly. The start comes
// from known stations that measure distances, else from resections, else from a pair of stations,
// else from a guess. spread_step then adds stations until none is left. Returns 0, or a negative
// code telling which stage failed.
int approximation::spread() {
  std::unique_ptr<spread_work> owned;
  try {
    owned = std::make_unique<spread_work>(nsta, npt);
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "In spread: pb with table\n");
    return -7;
  }
  spread_work& w = *owned;

  start_spread(w);
  int nleft = nsta - w.nused;
  if (debug) {
    listing_printf(listing, "Number of stations: %d\n", nsta);
    listing_printf(listing, "             nused: %d\n", w.nused);
    listing_printf(listing, "            nresec: %d\n", w.nresec);
    listing_printf(listing, "             npair: %d\n", w.npair);
    listing_printf(listing, "             nleft: %d\n", nleft);
  }

  // Reaches resec through spread_step as its mode, where the value 1 lets measured distances place
  // targets.
  int scale = 1;
  bool local_frame = false;
  if (w.nused == 0) {
    if (w.nresec > 0) {
      // start_resec may set nresec back to 0, so the count is tested again below instead of using
      // an else.
      if (start_resec(w) != 0) return -1;
      nleft = nsta - w.nresec;
    }
    // A single resectable station without distances places nothing: the pair
    // or the guess still has to start the network.
    if (w.nresec == 0 && w.npair > 0) {
      if (colli_spread(scale, w) != 0) return -2;
      nleft = nsta - 2;
      local_frame = true;
    } else if (w.nresec == 0) {
      if (guess_spread(scale, w) != 0) return -3;
      nleft = nsta - 2;
      local_frame = true;
    }
  }
  // Ends in either case: a step places at least one resectable station and lowers nleft, or it
  // returns an error.
  while (nleft != 0)
    if (spread_step(nleft, scale, w) != 0) return -5;

  if (debug) {
    listing_printf(listing, "\nAll points have been computed\n");
    for (int s = 0; s < nsta; ++s)
      listing_printf(listing, "%s %3d %15.5lf %15.5lf %15.5lf\n", points[s].name, w.station[s],
                     w.xap[s], w.yap[s], w.ori[s]);
    for (int t = nsta; t < npt; ++t)
      listing_printf(listing, "%s %3d %15.5lf %15.5lf\n", points[t].name, w.state(t), w.xap[t],
                     w.yap[t]);
  }
  // A network started from a pair or a guess lies in a frame of its own, so it is brought to the
  // control before the coordinates are copied out.
  if (local_frame && to_control(w) != 0) return -6;

  // Held points are overwritten as well; approx gives them their input values back through
  // restore.
  for (int i = 0; i < npt; ++i) {
    points[i].xpt[0] = w.xap[i];
    points[i].xpt[1] = w.yap[i];
  }
  // ori is the angle added to a reading to get an azimuth, the negative of the rotation R3.
  // start_spread reads it with the same change of sign.
  for (int s = 0; s < nsta; ++s) points[s].xex[2] = -w.ori[s];
  // Heights need the horizontal lengths between the placed points, so they follow the copying of x
  // and y.
  if (dim == 3) {
    // The plane work arrays are free again: they carry the heights.
    std::fill(w.xap.begin(), w.xap.end(), 0.0);
    std::fill(w.yap.begin(), w.yap.end(), 0.0);
    spread_heights(w.xap, w.yap);
  }
  return 0;
}

// Takes the held values into the work arrays, sets the first state of the stations and targets,
// and counts the ways to begin: nused stations ready for polar points, nresec possible resections
// and npair pairs of stations that see each other.
void approximation::start_spread(spread_work& w) {
  // The directions and distances from each station, in their order.
  std::vector<std::vector<int>> directions_from(static_cast<std::size_t>(nsta)),
      distances_from(static_cast<std::size_t>(nsta));
  for (int k = 0; k < ndir1; ++k) {
    const int s = index_of(dir1[k].from);
    if (s >= 0 && s < nsta) directions_from[s].push_back(k);
  }
  for (int d = 0; d < ndist; ++d) {
    const int s = index_of(dist[d].from);
    if (s >= 0 && s < nsta) distances_from[s].push_back(d);
  }
  int known_stations = 0;
  for (int s = 0; s < nsta; ++s) {
    engine_point& sta = points[s];
    // The two coordinates are taken separately, so a point held in one of them still contributes
    // that one.
    if (sta.n0[0] == code_fixed) w.xap[s] = sta.xpt[0];
    if (sta.n0[1] == code_fixed) w.yap[s] = sta.xpt[1];
    const bool placed = held_plane(s);
    if (placed) w.station[s] = station_placed;
    if (sta.n1[2] == code_fixed) {
      w.ori[s] = -sta.xex[2];
      // Position and orientation together make a station known. With the orientation alone it
      // still needs a position, with the position alone an orientation.
      w.station[s] = placed ? station_known : station_oriented;
      if (placed) ++known_stations;
    }
    if (w.station[s] != station_known || station_typ(s) != 1) continue;
    ++w.nused;
    if (debug) listing_printf(listing, "In start_spread, %s is used\n", sta.name);
    // Polar points become known for the rest of the run, so that later
    // stations of this pass and the targets see them as known.
    for (int k : directions_from[s]) {
      engine_point* to = dir1[k].to;
      for (int d : distances_from[s]) {
        if (dist[d].to != to) continue;
        // A held coordinate is not overwritten. The test also makes the first usable distance
        // count: the codes set below turn away later sights to the same point.
        if (to->n0[0] == code_fixed || to->n0[1] == code_fixed) continue;
        double length = 0.0;
        if (!horizontal_distance(d, k, length)) continue;
        // From a station at (0, 0) with ori 0, a reading of 0.7188 rad and a length of 53.15 m put
        // the point at (40, 35).
        const double azimuth = dir1[k].val + w.ori[s];
        to->xpt[0] = w.xap[s] + length * std::cos(azimuth);
        to->xpt[1] = w.yap[s] + length * std::sin(azimuth);
        to->n0[0] = to->n0[1] = code_fixed;
      }
    }
  }
  if (known_stations > 1 && w.nused == 0) {
    if (debug) listing_printf(listing, "There are %d all known stations\n", known_stations);
    listing_printf(listing, "\nTO DO: case of more than 2 known stations....\n");
  }
  // Comes after the station loop, so targets placed there as polar points are taken over as known.
  for (int t = nsta; t < npt; ++t) {
    if (points[t].n0[0] == code_fixed) w.xap[t] = points[t].xpt[0];
    if (points[t].n0[1] == code_fixed) w.yap[t] = points[t].xpt[1];
    if (held_plane(t)) w.state(t) = target_known;
  }
  for (int k = 0; k < ndir1; ++k) {
    const int s = index_of(dir1[k].from);
    const int p = index_of(dir1[k].to);
    // Only stations observe; a sight onto itself would count as a pair.
    if (s < 0 || s >= nsta || p < 0 || p >= npt || p == s) continue;
    w.add_sight(s, p, k);
  }
  // The sights are indexed after the last one is added; the loops from here on read them by
  // station.
  w.index_sights();
  for (int s = 0; s < nsta; ++s) {
    int seen = 0;
    for (const station_sight& sight : w.sights(s)) {
      const int m = sight.point;
      if (m >= nsta) {
        // At the start just known targets count towards a resection, not known stations;
        // spread_step counts both.
        seen += w.state(m) == target_known;
      } else if (m > s && w.sees(m, s)) {
        ++w.pairs[s];
        ++w.pairs[m];
        ++w.npair;
      }
    }
    if (seen >= 3 && w.station[s] != station_known) {
      w.station[s] = station_resectable;
      ++w.nresec;
    }
  }
  if (debug) {
    listing_printf(listing, "\n");
    for (int s = 0; s < nsta; ++s) {
      for (int p = 0; p < nsta; ++p) listing_printf(listing, "%3d", w.shot(s, p));
      listing_printf(listing, " | ");
      for (int p = nsta; p < npt; ++p) listing_printf(listing, "%3d", w.shot(s, p));
      listing_printf(listing, "\n");
    }
    listing_printf(listing, "\n");
  }
}

// Resects the stations that start_spread found resectable and marks them known. Returns -1 if a
// resection fails. A return of 0 with nresec set to 0 tells spread to begin in another way.
int approximation::start_resec(spread_work& w) {
  if (w.nresec == 1) {
    if (debug) listing_printf(listing, "Only one resection possible at the start\n");
    for (int s = 0; s < nsta; ++s) {
      if (w.station[s] != station_resectable) continue;
      if (debug) listing_printf(listing, "  Theo : %s\n", points[s].name);
      // A single resected station can place targets by distance alone, as there may be no second
      // station to intersect with.
      bool measures = false;
      for (int d = 0; d < ndist && !measures; ++d) measures = dist[d].from == &points[s];
      if (!measures) {
        if (debug) listing_printf(listing, "and not a useful one...\n\n");
        w.nresec = 0;
        return 0;
      }
      if (resec(1, s, w) != 0) return -1;
      w.station[s] = station_known;
      return 0;
    }
    return 0;
  }
  if (debug) listing_printf(listing, "Number of resections at the start = %d\n", w.nresec);
  for (int s = 0; s < nsta; ++s) {
    if (w.station[s] != station_resectable) continue;
    if (debug) listing_printf(listing, "  Theo : %s\n", points[s].name);
    if (resec(1, s, w) != 0) return -1;
    w.station[s] = station_known;
    // The station must be resected and known by now, since its position and orientation enter the
    // intersections. Targets shared with a station resected earlier in this loop become known here
    // and can serve the next one.
    intersect_seen_targets(s, w);
  }
  return 0;
}

// Places the still unknown targets seen from s by crossing its sight with that of the first other
// known station observing the same target. Station s needs its position and orientation
// beforehand; targets with no second known observer are left for a later call.
void approximation::intersect_seen_targets(int s, spread_work& w) {
  for (const station_sight& sight : w.sights(s)) {
    const int t = sight.point;
    if (t < nsta || w.state(t) != target_unknown) continue;
    for (int m : w.observers(t)) {
      if (m == s || w.station[m] != station_known) continue;
      intersect(s, m, t, w);
      w.state(t) = target_known;
      break;
    }
  }
}

// Computes position and orientation of station s from the first three of up to five known points
// it sees, then checks them with distances or with the extra points. In mode 1 it also places
// targets by distance. Returns -1 with fewer than three known points or a result that is not
// finite; the caller sets the state of the station.
int approximation::resec(int mode, int s, spread_work& w) {
  int directions[5];
  int found = 0;
  // Known targets first, then known stations, each in their order.
  for (const station_sight& sight : w.sights(s))
    if (found < 5 && sight.point >= nsta && w.state(sight.point) == target_known)
      directions[found++] = sight.direction;
  for (const station_sight& sight : w.sights(s))
    if (found < 5 && sight.point < nsta && w.known_position(sight.point))
      directions[found++] = sight.direction;
  if (found < 3) {
    listing_printf(listing, "resec: Cannot find 3 fixed points to resect %s\n", points[s].name);
    return -1;
  }
  resec3(s, directions, w);

  // With distances the resection can be checked: -1 none compared.
  int disagreements = -1;
  if (station_typ(s) == 1) {
    for (int j = 0; j < 3; ++j) {
      const int k = directions[j];
      const engine_point* to = dir1[k].to;
      for (int d = 0; d < ndist; ++d) {
        if (dist[d].from != &points[s] || dist[d].to != to) continue;
        double measured = 0.0;
        if (horizontal_distance(d, k, measured)) {
          const int p = index_of(to);
          const double computed = std::hypot(w.xap[p] - w.xap[s], w.yap[p] - w.yap[s]);
          if (disagreements < 0) disagreements = 0;
          // The tolerance is a tenth of the measured length but at least 1 m: 5 m may differ by 1
          // m, 50 m by 5 m.
          if (std::fabs(measured - computed) > std::fmax(measured / 10.0, 1.0)) {
            ++disagreements;
            if (debug) {
              listing_printf(listing, "Problem with distance between %s %s\n", points[s].name,
                             to->name);
              listing_printf(listing, "   measured horizontal %15.5lf\n", measured);
              listing_printf(listing, "   computed horizontal %15.5lf\n", computed);
            }
          }
        }
        // One distance per point is enough: the search stops at the first row for this pair.
        break;
      }
    }
  }
  if (disagreements == 0) {
    if (debug) listing_printf(listing, "Resection checked with distances\n");
  } else if (found > 3) {
    if (debug) listing_printf(listing, "Check the resection with extra shots\n");
    const double first_orientation = w.ori[s];
    // A second set with as many new points as there are: entries 3, 4 and 2 with five points, 3, 1
    // and 2 with four. Its result replaces the first one in the work arrays.
    const int others[3] = {directions[3], found > 4 ? directions[4] : directions[1], directions[2]};
    resec3(s, others, w);
    if (disagreements < 0 && std::fabs(w.ori[s] - first_orientation) > pi / 3.0)
      listing_printf(listing, "Warning: The resection for %s does not check\n", points[s].name);
  }
  if (!std::isfinite(w.xap[s]) || !std::isfinite(w.yap[s]) || !std::isfinite(w.ori[s])) {
    // Known points on one circle with the station leave it undetermined.
    listing_printf(listing, "resec: Cannot resect %s from its known points\n", points[s].name);
    return -1;
  }

  if (mode == 1) {
    for (int d = 0; d < ndist; ++d) {
      if (dist[d].from != &points[s]) continue;
      const int t = index_of(dist[d].to);
      // Known targets keep their place, and a target becomes known with its first usable distance.
      // The test of sees guards the lookup of the direction below.
      if (t < nsta || t >= npt || !w.sees(s, t) || w.state(t) == target_known) continue;
      const int k = w.direction(s, t);
      double length = 0.0;
      if (!horizontal_distance(d, k, length)) continue;
      const double azimuth = dir1[k].val + w.ori[s];
      w.xap[t] = w.xap[s] + length * std::cos(azimuth);
      w.yap[t] = w.yap[s] + length * std::sin(azimuth);
      w.state(t) = target_known;
    }
  }
  return 0;
}

// Resection from three points. The results go straight into the work arrays of s and may be
// infinite or not a number when the geometry is degenerate, which resec tests afterwards.
void approximation::resec3(int s, const int directions[3], spread_work& w) {
  int p[3];
  double r[3];
  for (int j = 0; j < 3; ++j) {
    p[j] = index_of(dir1[directions[j]].to);
    r[j] = dir1[directions[j]].val;
    if (debug)
      listing_printf(listing, "%s %s   %15.5lf\n", points[s].name, points[p[j]].name,
                     pproject->htoraw(1, r[j]));
  }
  // Differences of readings from one station are free of its unknown orientation; what remains are
  // the angles between the first point and the other two.
  double alpha[3] = {0.0, wrap_angle(r[1] - r[0]), wrap_angle(r[2] - r[0])};
  for (int k = 1; k <= 2; ++k) {
    // Delambre's formula divides by tan alpha: keep alpha off 0 and pi/2.
    if (std::fabs(alpha[k]) < 1e-5) {
      if (debug) listing_printf(listing, "Warning: Play around with alp[%d] around 0.\n", k);
      alpha[k] = 1e-5;
    }
    // Each replacement stays on its own side of pi/2, so the tangent keeps its sign.
    if (std::fabs(alpha[k] - pi / 2.0) < 1e-5) {
      if (debug) listing_printf(listing, "Warning: Play around with alp[%d] around Pi/2.\n", k);
      alpha[k] = alpha[k] <= pi / 2.0 ? 1.57079 : 1.5708;
    }
  }
  const double X1 = w.xap[p[1]] - w.xap[p[0]], Y1 = w.yap[p[1]] - w.yap[p[0]];
  const double X2 = w.xap[p[2]] - w.xap[p[0]], Y2 = w.yap[p[2]] - w.yap[p[0]];
  const double t1 = std::tan(alpha[1]), t2 = std::tan(alpha[2]);
  // With the station at (u, v) from the first point and v = m u, each angle gives one equation for
  // u; setting them equal leaves m. Example: points (1, 0), (1, 1), (-1, 1) with readings 0, pi/4,
  // 3 pi/4 give t1 = 1, t2 = -1, m = 0 and u = -1, so the station is at (0, 0).
  const double m = (Y1 / t1 - X1 + X2 - Y2 / t2) / ((Y1 - Y2) + X1 / t1 - X2 / t2);
  const double u = ((X1 / t1 + Y1) * m + X1 - Y1 / t1) / (m * m + 1.0);
  const double v = m * u;
  w.xap[s] = w.xap[p[0]] + u;
  w.yap[s] = w.yap[p[0]] + v;
  // The azimuth from the station back to the first point, less the reading to it, is the
  // orientation.
  w.ori[s] = wrap_angle(std::atan2(-v, -u) - r[0]);
}

// Crosses the sights from stations a and b to point p. Both stations need position and
// orientation, and both must have a direction to p. The caller sets the state of p.
void approximation::intersect(int a, int b, int p, spread_work& w) {
  if (debug)
    listing_printf(listing, "       intersection of   %s by theo %s and %s\n", points[p].name,
                   points[a].name, points[b].name);
  const double ta = std::tan(dir1[w.direction(a, p)].val + w.ori[a]);
  const double tb = std::tan(dir1[w.direction(b, p)].val + w.ori[b]);
  if (std::fabs(tb - ta) <= 1e-5) {
    // Parallel rays do not meet; the point is left at the origin, as the guessed
    // start does.
    w.xap[p] = w.yap[p] = 0.0;
    return;
  }
  // Each sight is the line y = t x - c. From (0, 0) with slope 1 and (4, 0) with slope -1, ca is 0
  // and cb is -4, so p lies at (2, 2).
  const double ca = ta * w.xap[a] - w.yap[a];
  const double cb = tb * w.xap[b] - w.yap[b];
  w.xap[p] = (cb - ca) / (tb - ta);
  w.yap[p] = (ta * cb - ca * tb) / (tb - ta);
}

// One round of growth: finds the stations that now see three known positions, resects them, and
// uses each new station to intersect targets and further stations. nleft drops by one for each
// station that becomes known. Returns -4 when no station can be resected and -1 when a resection
// fails.
int approximation::spread_step(int& nleft, int scale, spread_work& w) {
  bool any = false;
  for (int s = 0; s < nsta; ++s) {
    if (w.station[s] == station_known) continue;
    int seen = 0;
    // Counted afresh in each round, as points placed in the round before may bring a station to
    // three.
    for (const station_sight& sight : w.sights(s)) seen += w.known_position(sight.point);
    if (seen >= 3) w.station[s] = station_resectable;
    any = any || w.station[s] == station_resectable;
  }
  if (!any) {
    if (debug) listing_printf(listing, "\nTry patching...\n");
    bool patched = false;
    for (int s = 0; s < nsta && !patched; ++s)
      if (w.station[s] != station_known) patched = Patch_spread(s, w) == 0;
    listing_printf(listing, patched ? "\nPatching successful ... now what??\n"
                                    : "\n!! Cannot do anything more !!\n");
    return -4;
  }
  for (int s = 0; s < nsta; ++s) {
    if (w.station[s] != station_resectable) continue;
    if (resec(scale, s, w) != 0) return -1;
    w.station[s] = station_known;
    --nleft;
    intersect_seen_targets(s, w);
    // Stations seen from s that have no position yet get one by intersection. Those already placed
    // or resectable are passed over, since a resection gives them position and orientation
    // together.
    for (const station_sight& sight : w.sights(s)) {
      const int p = sight.point;
      if (p >= nsta || (w.station[p] != station_unknown && w.station[p] != station_oriented))
        continue;
      for (int m : w.observers(p)) {
        if (m == s || m == p || w.station[m] != station_known) continue;
        intersect(s, m, p, w);
        if (w.station[p] == station_oriented) {
          // Placed with its known orientation: it needs no resection any more.
          w.station[p] = station_known;
          --nleft;
        } else {
          // It now has a position that others can be resected from, but no orientation, so it
          // stays in nleft until its own resection.
          w.station[p] = station_placed;
        }
        break;
      }
    }
  }
  return 0;
}

// Carries heights along the vertical angles in their order, from an end that has one to an end
// that has none. Both arrays must come in filled with zeros: has marks with 1 the points reached,
// z holds their heights above the first station. The plane coordinates of the points must be
// final.
void approximation::spread_heights(std::vector<double>& has, std::vector<double>& z) {
  has[0] = 1.0;  // the first station is the height origin
  for (int k = 0; k < ndir2; ++k) {
    const int s = index_of(dir2[k].from);
    const int t = index_of(dir2[k].to);
    if (s < 0 || s >= npt || t < 0 || t >= npt) continue;
    const double hd =
        std::hypot(points[t].xpt[0] - points[s].xpt[0], points[t].xpt[1] - points[s].xpt[1]);
    if (has[s] != 0.0 && has[t] == 0.0) {
      // A rise of 0.1 rad over 100 m horizontal gives 10.03 m. Going from the target back to the
      // station, the same amount is subtracted.
      z[t] = z[s] + hd * std::tan(dir2[k].val);
      has[t] = 1.0;
    } else if (has[t] != 0.0 && has[s] == 0.0) {
      z[s] = z[t] - hd * std::tan(dir2[k].val);
      has[s] = 1.0;
    }
  }
  // The first held height fixes the level of the whole network: a point held at 50.00 with z 10.03
  // gives a shift of 39.97. Held heights keep their own values.
  double shift = 0.0;
  for (int i = 0; i < npt; ++i) {
    if (points[i].n0[2] != code_fixed) continue;
    shift = points[i].xpt[2] - z[i];
    break;
  }
  for (int i = 0; i < npt; ++i)
    if (points[i].n0[2] != code_fixed) points[i].xpt[2] = z[i] + shift;
}
