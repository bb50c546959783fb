// Standard deviations and confidence ellipses of points, station parameters,
// lump transformations and relations, listed and stored in the records.

#include "feedback/Feedback.h"
#include "input/name_index.h"
#include "project/listing.h"
#include "vorn/precision.h"
#include "vorn/solution.h"

// Lists the precision of points, stations, lumps and relations in turn and stores it in their
// records. The figures come from inverse and scale with s, so inverse must already belong to the
// solution being listed.
void solution::standard_deviations(double s) {
  const cofactor_matrix q = cofactors();
  listing_printf(listing, "\nStandard deviations (sigma a posteriori%9.3lf)\n", s);
  if (dim != 1) listing_printf(listing, "Standard point confidence ellipse\n\n");

  for (int p = 0; p < npt; ++p) {
    engine_point& point = pts[p];
    const point_precision precision = point_ellipses(q, point.n0, dim, s);
    const auto& sd = precision.sd;
    if (dim == 1) {
      listing_printf(listing, "%s%15.6lf\n", point.name, sd[2]);
      // With heights alone, slots 1 and 2 both take the deviation of the height; the other slots
      // and sxpt keep what they held.
      point.ell[1] = precision.ell[1];
      point.ell[2] = precision.ell[2];
      continue;
    }
    if (dim == 2) {
      listing_printf(listing, "%s%15.6lf%15.6lf\n", point.name, sd[0], sd[1]);
      // Slots 0, 3 and 6 are major, minor and phi of plane 12, the one plane of a 2D network.
      point.ell[0] = precision.ell[0];
      point.ell[3] = precision.ell[3];
      point.ell[6] = precision.ell[6];
    } else {
      listing_printf(listing, "%s%15.6lf%15.6lf%15.6lf\n", point.name, sd[0], sd[1], sd[2]);
      for (int k = 0; k < 3; ++k) point.sxpt[k] = sd[k];
      for (int k = 0; k < 9; ++k) point.ell[k] = precision.ell[k];
    }
    // The listing shows listed12, which in 3D may differ from the plane 12 values in ell. htoraw
    // converts the angle for printing only; the stored phi stays unconverted.
    const confidence_ellipse& e = precision.listed12;
    listing_printf(listing, "%8s%15.6lf%15.6lf%10.1lf\n\n", "", e.major, e.minor,
                   pproject->htoraw(0, e.phi));
    report_untold_minor_axes(point.name, precision.minor_told);
  }

  if (istat != -2 && dim == 3 && nsta > 0) {
    listing_printf(listing, "\nStandard error on stations parameters\n\n");
    for (int p = 0; p < nsta; ++p) {
      engine_point& station = pts[p];
      const auto sd = station_deviations(q, ncoord, station.n1, s);
      for (int k = 0; k < 5; ++k) station.sxex[k] = sd[k];
      listing_printf(listing, "%s%15.6lf%15.6lf%15.6lf\n", station.name, sd[0], sd[1], sd[2]);
      listing_printf(listing, "%8s%15.6lf%15.6lf\n\n", "", sd[3], sd[4]);
    }
  }

  if (nlump > 0) {
    listing_printf(listing, "\nStandard error on lumps parameters\n");
    for (int l = 0; l < nlump; ++l) {
      engine_lump& lump = lumps[l];
      // One set for each epoch besides the reference: 3 epochs give 2. A negative iunk yields
      // seven zeros.
      for (int e = 0; e < lump.nep - 1; ++e) {
        listing_printf(listing, "\nLump %d : epoch %d versus %d\n\n", lump.id, lump.epochs[e],
                       lump.refepoch);
        const auto sd = lump_deviations(q, ncoord, lump.iunk[e], s);
        listing_printf(listing, "translation %15.6lf%15.6lf%15.6lf\n", sd[0], sd[1], sd[2]);
        listing_printf(listing, "rotation    %15.6lf%15.6lf%15.6lf\n", sd[3], sd[4], sd[5]);
        listing_printf(listing, "scale       %15.6lf\n", sd[6]);
        // The sigma lists exist only in runs that ask for precision.
        double* const lists[7] = {lump.stx, lump.sty, lump.stz, lump.srx,
                                  lump.sry, lump.srz, lump.sscale};
        // lists must keep the order of sd: three translations, three rotations, then the scale.
        for (int k = 0; k < 7; ++k)
          if (lists[k]) lists[k][e] = sd[k];
      }
    }
  }

  if (pproject->n_rel > 0 && pproject->edit_rel) {
    listing_printf(listing, "\nRelative Standard ellipse (sigma a posteriori%9.3lf)\n", s);
    // The names are indexed once for all relations; an index found through them is a position in
    // pts.
    name_index names;
    names.add_rows(pts, npt);
    for (int row = 0; row < pproject->n_rel; ++row) {
      const edit_rel& relation = pproject->edit_rel[row];
      listing_printf(listing, "\n%s %s", relation.source, relation.target);
      const int i = relation_point(names, relation.source);
      // Both negative codes are treated alike: the problem is listed, the relation's record stays
      // as it was and the loop goes on.
      if (i < 0) {
        listing_printf(listing, "pb with %s\n", relation.source);
        continue;
      }
      const int j = relation_point(names, relation.target);
      if (j < 0) {
        listing_printf(listing, "pb with %s\n", relation.target);
        continue;
      }
      relative_ellipse(row, i, j, s);
    }
  }
}

// Returns -1 for a name that is not found and -2 for a point whose first or second coordinate is
// not an unknown. The third coordinate is left to relative_ellipses.
int solution::relation_point(const name_index& names, const char* point_name) const {
  const int p = names.find(point_name);
  if (p < 0) return -1;
  return pts[p].n0[0] < 0 || pts[p].n0[1] < 0 ? -2 : p;
}

void solution::relative_ellipse(int row, int i, int j, double s) {
  const cofactor_matrix q = cofactors();
  const auto precision = relative_ellipses(q, pts[i].n0, pts[j].n0, s);
  // A coordinate that is not an unknown at one of the ends, the third included, stops the work
  // here: the record keeps its values and the listing shows just the two names.
  if (!precision) return;
  edit_rel& relation = pproject->edit_rel[row];
  // The rows follow the plane order 12, 13, 23 in which relative_ellipses fills its result; a
  // change of order there must be repeated here.
  double* const planes[3][3] = {{&relation.Major12, &relation.Minor12, &relation.Phi12},
                                {&relation.Major13, &relation.Minor13, &relation.Phi13},
                                {&relation.Major23, &relation.Minor23, &relation.Phi23}};
  for (int plane = 0; plane < 3; ++plane) {
    const confidence_ellipse& e = precision->planes[plane];
    *planes[plane][0] = e.major;
    *planes[plane][1] = e.minor;
    *planes[plane][2] = e.phi;
  }
  report_untold_minor_axes(
      format_text("relation %s -> %s", relation.source, relation.target),
      {precision->planes[0].minor_told, precision->planes[1].minor_told,
       precision->planes[2].minor_told});
  relation.sx1 = precision->sd[0];
  relation.sx2 = precision->sd[1];
  relation.sx3 = precision->sd[2];
  listing_printf(listing, "%15.6lf%15.6lf%15.6lf\n", relation.sx1, relation.sx2, relation.sx3);
  // Only plane 12 is listed; the ellipses of planes 13 and 23 are found in the record alone.
  listing_printf(listing, "%17s%15.6lf%15.6lf%10.1lf\n", "", relation.Major12, relation.Minor12,
                 pproject->htoraw(0, relation.Phi12));
}

// Writes one line for each plane whose flag is false, to the listing and, when present, to
// feedback. The flags must come in the order of the labels: told = {true, false, true} reports
// plane 13 only.
void solution::report_untold_minor_axes(const std::string& what,
                                        const std::array<bool, 3>& told) const {
  static constexpr const char* planes[3] = {"12", "13", "23"};
  for (int plane = 0; plane < 3; ++plane) {
    if (told[plane]) continue;
    const std::string line = std::string(feedback::untoldMinorAxisLine) + what +
                             std::string(feedback::untoldMinorAxisPlane) + planes[plane];
    listing_printf(listing, "%s\n", line.c_str());
    if (feedback) feedback->feedback(line.c_str());
  }
}
