/*
 * Decides whether the fixed, weighted and free coordinates define the datum of a 1D, 2D or 3D
 * network, and how many datum parameters the engine has to add. Each dimension sorts the network
 * into free, weighted or fixed: a free one sets ndatum and zeroes the matching entries of datum, a
 * weighted one sets ndatum to 0, and a fixed one must supply enough independent information. The
 * counters it works from (ia1, nfixh, nweighted, ntie) are built by fill_pt and fill_measure, so
 * it has to run after them. The result is 0, or a negative code at the first check that fails.
 */
#include <string>

#include "feedback/Feedback.h"
#include "listing/engine_text.h"
#include "project/listing.h"
#include "vorn/vorn.h"

namespace {

// Each name is an index into datum, so reordering them would move the parameters.
enum datum_entry { tx, ty, tz, rx, ry, rz, scale };

}  // namespace

// Besides checking, this changes engine state: it may fix rotations of one station (n1 and ia1)
// and clear h1 and h2 of directions. Later steps have to work with the state it leaves.
int vorn::datumcheck() {
  auto trace = [&](const char* text) {
    if (debug) listing_printf(listing, "%s", text);
  };
  // A free network needs enough datum-taking coordinates on every axis: at most
  // npt - `spare` points may leave an axis out.
  auto enough_datum_coordinates = [&](int axes, int spare) {
    for (int k = 0; k < axes; ++k) {
      // A 1D network has heights alone, stored as coordinate 2, so its single pass looks at index
      // 2 and not at 0.
      const int axis = axes == 1 ? 2 : k;
      int excluded = 0;
      for (int i = 0; i < npt; ++i) {
        // The default 1 is what counts. fill_pt changes the mark to 0 for a coordinate kept out of
        // the datum, -1 for a weighted one and -3 for a fixed height.
        if (points[i].defdatum[axis] == 1) continue;
        if (debug) {
          if (axes == 1)
            listing_printf(listing, "Coordinate #3 of point %s not used for datum definition\n",
                           points[i].name);
          else
            listing_printf(listing, "Coordinate #%d of point %s not used for datum definition\n",
                           axis, points[i].name);
        }
        ++excluded;
      }
      // With 5 points and a spare of 3, two excluded points pass (2 > 2 is false) and three fail,
      // so at least `spare` points remain on each axis.
      if (excluded > npt - spare) {
        report(format_text("datumcheck: not enough coordinate # %d to define the datum",
                           axes == 1 ? 0 : axis));
        return false;
      }
    }
    return true;
  };
  auto not_enough_information = [&]() {
    report("datumcheck: Not enough information to define a datum");
  };
  // A datum the user did not fix is made up by the engine: whoever reads the
  // results must hear of it, debug or not.
  auto completed_free = [&](int needed) {
    const std::string why =
        dim == 1 ? format_text("no height is fixed and %d of the %d heights are weighted; a "
                               "weighted datum needs them all",
                               nweighted, npt)
                 : format_text("no coordinate or orientation is fixed and %d values are weighted, "
                               "fewer than the %d a weighted datum needs",
                               nweighted, needed);
    report(std::string(feedback::freeNetworkLine) + why +
           format_text("; %d datum parameter%s complete%s it", ndatum, ndatum == 1 ? "" : "s",
                       ndatum == 1 ? "s" : ""));
  };

  if (dim == 1) {
    const int fixed = ia1[2];
    if (fixed == 0 && nweighted == npt) {
      trace("\ndatumcheck: Weighted network..\n");
      ndatum = 0;
    } else if (fixed == 0) {
      trace("\ndatumcheck: Free network..\n");
      ndatum = 1;
      datum[tz] = 0.0;
      if (!enough_datum_coordinates(1, 1)) return -1;
      completed_free(npt);
    } else if (debug) {
      listing_printf(listing, "\nTo define the datum, %d coordonates fixed\n\n", ia1[2]);
    }
  } else if (dim == 2) {
    const int fixed = ia1[0] + ia1[1] + ia1[5];
    // A plane datum has four parameters (two shifts, a rotation and a scale), so fewer than four
    // weighted values cannot hold it.
    if (fixed == 0 && nweighted < 4) {
      trace("\nFree network..\n");
      datum[tx] = datum[ty] = datum[rz] = 0.0;
      ndatum = 3;
      // Measured distances supply the scale; without them it becomes the fourth free parameter.
      if (ndist == 0) {
        datum[scale] = 0.0;
        ndatum = 4;
      }
      if (!enough_datum_coordinates(2, 2)) return -1;
      completed_free(4);
    } else if (fixed == 0) {
      trace("\nWeighted network..\n");
      ndatum = 0;
    } else {
      // One fixed point carries the orientation too when nothing else does.
      if (ia1[0] == 1 && ia1[1] == 1 && ia1[5] == 0) {
        // The search covers stations alone, since a target has no orientation to fix. If x1 and x2
        // are fixed on two different points, nothing matches and ia1[5] stays 0.
        for (int i = 0; i < nsta; ++i) {
          if (points[i].n0[0] != -1 || points[i].n0[1] != -1) continue;
          points[i].n1[2] = -1;
          ia1[5] = 1;
          break;
        }
      }
      // Each comparison is worth one. Two fully fixed points give 2 + 2 = 4 and pass without
      // distances; one fixed station with its orientation gives 3 and needs a distance to reach 4.
      const int information = (ia1[5] > 0) + (ia1[0] > 0) + (ia1[0] > 1) + (ia1[1] > 0) +
                              (ia1[1] > 1) + (ndist > 0);
      if (information < 4) {
        not_enough_information();
        listing_printf(listing, "\nTo define the datum, %d x1 fixed\n", ia1[0]);
        listing_printf(listing, "                     %d x2 \n", ia1[1]);
        listing_printf(listing, "                     %d rotations \n", ia1[5]);
        listing_printf(listing, "                     %d distances \n\n", ndist);
        return -22;
      }
    }
  } else if (dim == 3) {
    // Instrument and target heights of directions need a levelled instrument.
    const struct {
      engine_observation* rows;
      int count;
      const char* what;
    } angles[] = {{dir1, ndir1, "dir1"}, {dir2, ndir2, "dir2"}};
    for (const auto& a : angles) {
      for (int i = 0; i < a.count; ++i) {
        engine_observation& obs = a.rows[i];
        // fill_pt sets typ to 1 for a levelled station. For the others the heights are dropped
        // with a message and the run goes on.
        if ((obs.h1 == 0.0 && obs.h2 == 0.0) || obs.from->typ == 1) continue;
        listing_printf(listing, "datumcheck: Cannot do %s reduction with non-levelled instrument\n",
                       a.what);
        listing_printf(listing, "     %s  %s\n", obs.from->name, obs.to->name);
        obs.h1 = obs.h2 = 0.0;
      }
    }
    const int fixed = ia1[0] + ia1[1] + ia1[2] + ia1[5] + nfixh;
    if (fixed == 0 && nweighted < 7) {
      trace("\nFree network..\n");
      datum[tx] = datum[ty] = datum[tz] = datum[rz] = 0.0;
      ndatum = 4;
      // Height differences relate the network to the vertical, so both tilts are freed only when
      // there are none and no tilt is fixed. With neither height differences nor distances, ndatum
      // ends at 4 + 2 + 1 = 7.
      if (ndifh < 1) {
        if (ia1[3] == 0 && ia1[4] == 0) {
          datum[rx] = datum[ry] = 0.0;
          ndatum = 6;
        } else if (ia1[3] == 0 || ia1[4] == 0) {
          // One tilt fixed without the other is refused, because the free set takes both or
          // neither.
          listing_printf(listing, "\ndatumcheck: Strange...\n");
          if (ia1[3] == 0)
            report(format_text("No Rx1 fixed but %d Rx2 fixed", ia1[4]));
          else
            report(format_text("No Rx2 fixed but %d Rx1 fixed", ia1[3]));
          return -3;
        }
      }
      if (ndist == 0) {
        datum[scale] = 0.0;
        ++ndatum;
      }
      if (!enough_datum_coordinates(3, 3)) return -1;
      completed_free(7);
    } else if (fixed == 0) {
      trace("\nWeighted network..\n");
      ndatum = 0;
    } else {
      // One fully fixed point carries the missing rotations.
      if (ia1[0] == 1 && ia1[1] == 1 && (ia1[2] == 1 || nfixh == 1)) {
        for (int i = 0; i < nsta; ++i) {
          engine_point& p = points[i];
          // The height may be held through its code or through the -3 mark, which fill_pt sets for
          // a fixed height whose plan position is not fixed.
          if (p.n0[0] != -1 || p.n0[1] != -1 || (p.n0[2] != -1 && p.defdatum[2] != -3)) continue;
          // Height differences already count as both tilts in the sum below, so the tilts are
          // fixed here only without them. A rotation already fixed at some station is left alone.
          if (ia1[3] == 0 && ndifh == 0) {
            p.n1[0] = -1;
            ia1[3] = 1;
          }
          if (ia1[4] == 0 && ndifh == 0) {
            p.n1[1] = -1;
            ia1[4] = 1;
          }
          if (ia1[5] == 0) {
            p.n1[2] = -1;
            ia1[5] = 1;
          }
          break;
        }
      }
      // One fully fixed station without height differences gives 3 for its coordinates and 3 for
      // its rotations; a distance brings the 7th. Without distances the sum is 6 and the network
      // is refused.
      const int information = (ia1[0] > 0) + (ia1[0] > 1) + (ia1[0] > 2) + (ia1[1] > 0) +
                              (ia1[1] > 1) + (ia1[1] > 2) + (ia1[2] > 0 || nfixh > 0) +
                              (ia1[2] > 1 || nfixh > 1) + (ia1[2] > 2 || nfixh > 2) +
                              (ia1[3] > 0 || ndifh > 0) + (ia1[4] > 0 || ndifh > 0) +
                              (ia1[5] > 0) + (ndist > 0);
      if (information < 7) {
        // fill_pt can count the same height in ia1[2] and in nfixh, so the listing counts from the
        // points, where each height appears once.
        int heights = 0;
        for (int i = 0; i < npt; ++i)
          if (points[i].n0[2] == -1 || points[i].defdatum[2] == -3) ++heights;
        not_enough_information();
        listing_printf(listing, "\nTo define the datum, %d x1 fixed\n", ia1[0]);
        listing_printf(listing, "                     %d x2 \n", ia1[1]);
        listing_printf(listing, "                     %d x3 \n", heights);
        listing_printf(listing, "                     %d Rx1 \n", ia1[3]);
        listing_printf(listing, "                     %d Rx2 \n", ia1[4]);
        listing_printf(listing, "                     %d Rx3 \n", ia1[5]);
        listing_printf(listing, "                     %d distances \n\n", ndist);
        return -22;
      }
    }
  } else {
    report("\ndatumcheck: Problem with the dimension");
    return -2;
  }

  // Every point needs at least as many observation ends as it has unknown
  // coordinates; a point held in plan may be carried by height differences.
  for (int i = 0; i < npt; ++i) {
    const engine_point& p = points[i];
    if (p.ntie >= dim) continue;
    int unknown = 0;
    for (int k = 0; k < 3; ++k) unknown += p.n0[k] != -1;
    // A 3D point with two coordinates fixed has one unknown left, so a single observation end is
    // enough for it.
    if (p.ntie >= unknown) continue;
    report(format_text("\ndatumcheck: Not enough observations for %s", p.name));
    int levelled = 0;
    for (int h = 0; h < ndifh; ++h) levelled += difh[h].from == &p || difh[h].to == &p;
    // The report above has already gone out when a point is accepted here: one weighted in plan
    // (-1 on both axes) with at least one height difference.
    if (ndifh > 0 && p.defdatum[0] == -1 && p.defdatum[1] == -1 && levelled > 0) {
      if (debug) listing_printf(listing, "\ndatumcheck:%s shot only in height (%d)\n", p.name, levelled);
      continue;
    }
    return -7;
  }
  return 0;
}
