/*
 * Computes approximate coordinates and station orientations for the adjustment to start from. In
 * one dimension it merely settles the status codes; otherwise it marks what is to be computed,
 * lets datum_approx hold enough to define a frame, has spread place the points and fit_check
 * compare them with the observations. The status codes on the engine points and the counts in ia1
 * are the state these steps share, so both are saved first and put back afterwards. In between,
 * code_fixed means known and a number from 0 up means to be computed.
 */
#include "vorn/approximation.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

#include "listing/engine_text.h"
#include "project/listing.h"

namespace {

// What approx changes on the engine points and puts back on every path: the
// status codes and the values of held coordinates and rotations.
class saved_points {
public:
  saved_points(engine_point* points, int npt, int nsta)
      : points_(points), npt_(npt), nsta_(nsta), n0_(npt), n1_(npt), xpt_(npt), xex_(npt) {
    for (int i = 0; i < npt; ++i) {
      std::copy_n(points[i].n0, 3, n0_[i].begin());
      std::copy_n(points[i].n1, 5, n1_[i].begin());
      std::copy_n(points[i].xpt, 3, xpt_[i].begin());
      std::copy_n(points[i].xex, 5, xex_[i].begin());
    }
  }
  // Puts the points back even if an exception leaves approx before its own call of restore.
  ~saved_points() { restore(); }
  saved_points(const saved_points&) = delete;
  saved_points& operator=(const saved_points&) = delete;

  // Statuses as saved, -9 as -1 (held in the adjustment, now with a computed
  // value). A held coordinate or rotation gets its input value back: the
  // adjustment holds it there, whatever the spreading made of it.
  void restore() {
    // approx calls restore itself and the destructor calls it again; the second call must not
    // overwrite what was changed in between.
    if (restored_) return;
    restored_ = true;
    for (int i = 0; i < npt_; ++i) {
      engine_point& p = points_[i];
      for (int k = 0; k < 3; ++k) {
        const int code = n0_[i][k];
        p.n0[k] = code == code_fixed_in_approximated ? code_fixed : code;
        if (code == code_fixed) p.xpt[k] = xpt_[i][k];
      }
      for (int k = 0; k < 5; ++k) {
        const int code = n1_[i][k];
        p.n1[k] = code == code_fixed_in_approximated ? code_fixed : code;
        if (i < nsta_ && k < 3 && code == code_fixed) p.xex[k] = xex_[i][k];
      }
    }
  }

private:
  engine_point* points_;
  int npt_, nsta_;
  std::vector<std::array<int, 3>> n0_;
  std::vector<std::array<int, 5>> n1_;
  std::vector<std::array<double, 3>> xpt_;
  std::vector<std::array<double, 5>> xex_;
  bool restored_ = false;
};

}  // namespace

// Keeps pointers to the points and observations, which must outlive this object, but copies the
// eight counts. ia1[0] to ia1[2] count the held x, y and z, ia1[5] the held R3.
approximation::approximation(project* run, engine_point* points, engine_observation* dist,
                             engine_observation* dir1, engine_observation* dir2, int nsta, int ntar,
                             int ndist, int ndir1, int ndir2, const int* fixed_counts)
    : pproject(run),
      listing(run->listing),
      pi(4.0 * std::atan(1.0)),
      debug(run->debug),
      dim(run->dim),
      points(points),
      nsta(nsta),
      ntar(ntar),
      npt(nsta + ntar),
      dist(dist),
      dir1(dir1),
      dir2(dir2),
      ndist(ndist),
      ndir1(ndir1),
      ndir2(ndir2),
      ntot(0) {
  std::copy_n(fixed_counts, 8, ia1);
}

// Returns 0 on success, -1 when memory runs out, -2 when no datum can be set, -12 when the
// spreading fails, and otherwise what fit_check returns. The one-dimensional branch leaves before
// anything is saved, so its status changes stay.
int approximation::approx(int iapprox) {
  if (dim == 1) {
    if (debug) {
      listing_printf(listing, "No real need for approximation computation:\n");
      listing_printf(listing, "Use 0. for each height\n");
    }
    // One height still to be computed becomes the held one; levelling gives the rest.
    bool one_held = false;
    // With codes -9, -9, 9 the first height becomes held and the other two unknown, with a warning
    // for the second.
    for (int i = 0; i < npt; ++i) {
      int& code = points[i].n0[2];
      if (code == code_to_approximate) {
        code = code_unknown;
      } else if (code == code_fixed_in_approximated) {
        if (!one_held) {
          code = code_fixed;
          one_held = true;
        } else {
          code = code_unknown;
          listing_printf(listing, "Approx Warning!!!\n");
          listing_printf(listing, "Already 1 height not known fixed\n");
        }
      }
    }
    return 0;
  }

  if (debug) {
    listing_printf(listing, "\nAt the beginning of approx: iapprox=%d\n", iapprox);
    dump_statuses(true);
  }
  // With iapprox 9 just the values already marked are computed; otherwise the unknown ones are
  // marked too. This precedes the saving, so restore gives back the marked codes, not the unknown
  // ones.
  if (iapprox != 9) {
    for (int i = 0; i < npt; ++i) {
      for (int& code : points[i].n0)
        if (code == code_unknown) code = code_to_approximate;
      if (i < nsta)
        for (int k = 0; k < 3; ++k)
          if (points[i].n1[k] == code_unknown) points[i].n1[k] = code_to_approximate;
    }
  }

  std::unique_ptr<saved_points> saved;
  try {
    saved = std::make_unique<saved_points>(points, npt, nsta);
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "In approx: Cannot allocate savn0, savn1\n");
    return -1;
  }
  int saved_counts[8];
  std::copy_n(ia1, 8, saved_counts);
  // The counts start again from 0, because the loop below also counts as held the unknowns that
  // are not to be computed.
  std::fill_n(ia1, 8, 0);

  // Only codes 9 and -9 stay to be computed; R3 is the one rotation solved for.
  for (int i = 0; i < npt; ++i) {
    engine_point& p = points[i];
    for (int k = 0; k < 3; ++k) {
      if (p.n0[k] != code_fixed && p.n0[k] != code_unknown) continue;
      // An unknown that is not to be approximated serves as known with its present value.
      p.n0[k] = code_fixed;
      ++ia1[k];
    }
    if (i >= nsta) continue;
    if (p.n1[2] == code_fixed || p.n1[2] == code_unknown) {
      p.n1[2] = code_fixed;
      ++ia1[5];
    }
    for (int k : {0, 1, 3, 4}) p.n1[k] = code_fixed;
  }
  if (debug) {
    listing_printf(listing, "\nBefore datum_approx\n");
    dump_statuses(false);
  }

  int result = 0;
  // datum_approx comes first, since it sets ntot and numbers the unknowns. With nothing to
  // compute, both the spreading and the fit check are skipped.
  if (datum_approx() < 0) {
    result = -2;
  } else if (ntot == 0) {
    if (debug) listing_printf(listing, "In approx: no need to compute any coordimates\n");
  } else if (spread() != 0) {
    result = -12;
  } else {
    result = fit_check();
  }
  std::copy_n(saved_counts, 8, ia1);
  // Must follow fit_check, which tells computed values from held ones by the working codes.
  saved->restore();
  if (result != 0) {
    if (listing) std::fflush(listing);
    return result;
  }
  if (debug) {
    listing_printf(listing, "\nAt the end of approx: iapprox=%d\n", iapprox);
    dump_statuses(true);
  }
  return 0;
}

void approximation::dump_statuses(bool with_calibration) {
  for (int i = 0; i < npt; ++i) {
    const engine_point& p = points[i];
    listing_printf(listing, "%s   %3d%3d%3d  %3d%3d%3d", p.name, p.n0[0], p.n0[1], p.n0[2], p.n1[0],
                   p.n1[1], p.n1[2]);
    if (with_calibration) listing_printf(listing, "  %3d%3d", p.n1[3], p.n1[4]);
    listing_printf(listing, "\n");
  }
  listing_printf(listing, "\n");
}

// Completes the datum the spreading needs: two plane coordinates, one orientation (or a further
// coordinate) and one height. What is missing gets held at its present value, preferably on one
// anchor point. The names below are references into ia1, so changing them updates the shared
// counts. Returns 0, or a negative code if no datum can be formed.
int approximation::datum_approx() {
  int& n1 = ia1[0];
  int& n2 = ia1[1];
  int& n3 = ia1[2];
  int& nr3 = ia1[5];
  // Kept apart from nf, which the next steps raise to 2: the distance-station case further down
  // applies when more than two were held on entry.
  const int nf_entry = n1 + n2;
  int nf = nf_entry;
  if (debug) {
    listing_printf(listing, "In datum_approx: # of x1 fixed= %d\n", n1);
    listing_printf(listing, "                 # of x2 fixed= %d\n", n2);
    listing_printf(listing, "                 # of x3 fixed= %d\n", n3);
    listing_printf(listing, "                 # of R3 fixed= %d\n", nr3);
  }
  auto first = [&](int begin, int end, auto&& wanted) {
    for (int i = begin; i < end; ++i)
      if (wanted(points[i])) return i;
    return -1;
  };
  int p = -1;  // the anchor point

  if (nf == 0) {
    if (nsta == 0) {
      listing_printf(listing, "In approx: Strange.... no theos...\n");
      return -2;
    }
    // A station whose plane position is held in the adjustment but still to be computed is the
    // preferred origin; failing that, the first station.
    p = first(0, nsta, [](const engine_point& e) {
      return e.n0[0] == code_fixed_in_approximated && e.n0[1] == code_fixed_in_approximated;
    });
    if (p < 0) p = 0;
    points[p].n0[0] = points[p].n0[1] = code_fixed;
    n1 = n2 = 1;
    nf = 2;
  } else if (nf == 1) {
    const int axis = n1 == 0 ? 1 : 0;  // the held one
    p = first(0, npt, [&](const engine_point& e) { return e.n0[axis] == code_fixed; });
    if (p < 0) return -2;  // the count said one is held
    points[p].n0[1 - axis] = code_fixed;
    ++ia1[1 - axis];
    nf = 2;
  }

  if (nf == 2 && nr3 == 0) {
    if (p < nsta) {
      if (p < 0)
        p = first(0, nsta, [](const engine_point& e) {
          return e.n0[0] == code_fixed && e.n0[1] == code_fixed;
        });
      if (p < 0) {
        listing_printf(listing, "In approx: Strange.... cannot fix...\n");
        return -2;
      }
      points[p].n1[2] = code_fixed;
      nr3 = 1;
    } else {
      // A target carries no orientation: one more held component fixes it.
      const int axis = n1 < 2 ? 0 : 1;
      const int q = first(0, npt, [&](const engine_point& e) { return e.n0[axis] != code_fixed; });
      if (q >= 0) {
        points[q].n0[axis] = code_fixed;
        ++ia1[axis];
      }
    }
  }

  if (nf_entry > 2 && nr3 == 0) {
    const int s = first(0, nsta, [](const engine_point& e) {
      return e.n0[0] == code_fixed && e.n0[1] == code_fixed;
    });
    if (s >= 0) p = s;
    if (s >= 0 && station_typ(s) == 1) {
      // An instrument that measures distances on a known point recomputes the
      // other known points from its own measurements.
      points[s].n1[2] = code_fixed;
      for (int i = 0; i < npt; ++i) {
        if (i == s) continue;
        // Their saved codes are still code_fixed, so restore brings their input coordinates back
        // after the run.
        for (int k = 0; k < 2; ++k)
          if (points[i].n0[k] == code_fixed) points[i].n0[k] = code_fixed_in_approximated;
      }
    }
  }

  // Without a held height the anchor gets one, so spread_heights finds a height to shift to.
  if (n3 == 0) {
    if (p < 0)
      p = first(0, npt, [](const engine_point& e) {
        return e.n0[0] == code_fixed || e.n0[1] == code_fixed;
      });
    if (p < 0) p = 0;
    points[p].n0[2] = code_fixed;
    n3 = 1;
  }
  if (dim == 2 && n3 != npt) {
    listing_printf(listing, "In approx: Strange.... when dim=2....\n");
    return -2;
  }
  // Two stations and three targets in the plane, with one station held in position and
  // orientation: 15 - 1 - 1 - 5 = 8 coordinates and 2 - 1 = 1 orientation, so ntot is 9.
  const int nunk1 = 3 * npt - n1 - n2 - n3;
  const int nunk2 = nsta - nr3;
  if (nunk1 < 0 || nunk2 < 0) {
    listing_printf(listing, "In approx: Strange.... nunk1=%d\n", nunk1);
    listing_printf(listing, "                       nunk2=%d\n", nunk2);
    return -3;
  }
  ntot = nunk1 + nunk2;

  // Targets first, then stations, as the adjustment numbers its unknowns.
  int next = 0;
  // Replaces both 9 and -9 by a running index from 0, which is what fit_check recognises as
  // computed. Orientations get a separate sequence, also from 0.
  auto number = [&](int begin, int end) {
    for (int i = begin; i < end; ++i)
      for (int& code : points[i].n0)
        if (code != code_fixed) code = next++;
  };
  number(nsta, npt);
  number(0, nsta);
  int orientation = 0;
  for (int i = 0; i < nsta; ++i)
    if (points[i].n1[2] != code_fixed) points[i].n1[2] = orientation++;
  return 0;
}

// Finds the station's row by name. Targets, indices out of range and names without a row give 0;
// types above 1 count as 1, an instrument that measures distances.
int approximation::station_typ(int i) const {
  if (i >= nsta || i < 0) return 0;
  for (int row = 0; row < pproject->n_sta; ++row) {
    const struct edit_sta& sta = pproject->edit_sta[row];
    if (same_name(sta.name, points[i].name)) return sta.typ > 1 ? 1 : sta.typ;
  }
  return 0;
}

// In the plane a distance is taken as horizontal already. In space it is reduced with the vertical
// angle in row k, which pairs with direction k just when both tables have the same length: 100 m
// at 0.1 rad gives 99.50 m. On false, length is left as it was.
bool approximation::horizontal_distance(int d, int k, double& length) const {
  if (dim == 2) {
    length = dist[d].val;
    return true;
  }
  if (dim != 3 || ndir1 != ndir2 || k < 0 || k >= ndir2) return false;
  length = dist[d].val * std::cos(dir2[k].val);
  return true;
}

// A direction without a vertical angle in the same row counts as a level sight.
double approximation::paired_elevation(int k) const {
  return k >= 0 && k < ndir2 ? dir2[k].val : 0.0;
}
