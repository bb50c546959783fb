// Listings of a converged run: how far the points moved, and the adjusted values.

#include <cmath>

#include "project/listing.h"
#include "vorn/solution.h"

// Lists each point's movement from its starting coordinates, then in 3D the transformation of each
// lump epoch. It reads the records as they stand, so the points must already hold their final
// values.
void solution::corrections() {
  listing_printf(listing, "\n\nCorrections to coordinates\n\n");
  for (int p = 0; p < npt; ++p) {
    const engine_point& point = pts[p];
    double d[3];
    // This is the movement over the whole run, not the last step: x0 10.0 and xpt 10.2 list 0.2.
    for (int k = 0; k < 3; ++k) d[k] = point.xpt[k] - point.x0[k];
    if (dim == 1)
      listing_printf(listing, "%s%22.6lf\n", point.name, d[2]);
    else if (dim == 2)
      listing_printf(listing, "%s%22.6lf %15.6lf\n", point.name, d[0], d[1]);
    else
      listing_printf(listing, "%s%22.6lf %15.6lf %15.6lf\n", point.name, d[0], d[1], d[2]);
  }

  if (dim != 3 || nlump < 1) return;
  listing_printf(listing, "\n\nLumps information\n");
  for (int l = 0; l < nlump; ++l) {
    const engine_lump& lump = lumps[l];
    listing_printf(listing, "\nLump %d observed at %d epochs is made of:\n", lump.id, lump.nep);
    // Points number their lump from 1 while the array starts at 0: lumps[0] owns the points whose
    // lump is 1.
    for (int p = 0; p < npt; ++p)
      if (pts[p].lump == l + 1) listing_printf(listing, "     %s\n", pts[p].name);
    // The reference epoch has no transformation of its own, so 3 epochs give 2 blocks.
    for (int j = 0; j < lump.nep - 1; ++j) {
      const double squares = lump.tx[j] * lump.tx[j] + lump.ty[j] * lump.ty[j] +
                             lump.tz[j] * lump.tz[j];
      listing_printf(listing, "\nEpoch %d versus %d\n", lump.epochs[j], lump.refepoch);
      // The fourth figure is the length of the translation: 3, 4 and 0 give 5.
      listing_printf(listing, "translation%19.6lf%16.6lf%16.6lf%16.6lf\n", lump.tx[j],
                     lump.ty[j], lump.tz[j], squares > 0.0 ? std::sqrt(squares) : 0.0);
      listing_printf(listing, "rotation     %17.6lf %15.6lf %15.6lf\n", lump.rx[j], lump.ry[j],
                     lump.rz[j]);
      listing_printf(listing, "scale        %17.6lf\n", lump.scale[j]);
    }
  }
}

// last is the index of the final iteration counted from 0, so 3 prints as 4 iterations. A run that
// does not test convergence prints no count.
void solution::final_results(int last) {
  if (!tests_convergence())
    listing_printf(listing, "\n\nFinal results\n\n");
  else
    listing_printf(listing, "\n\nFinal results after %d iterations\n\n", last + 1);

  if (dim == 1) {
    for (int p = 0; p < npt; ++p) listing_printf(listing, "%s%22.6lf\n", pts[p].name, pts[p].xpt[2]);
  } else if (dim == 2) {
    for (int p = 0; p < npt; ++p) {
      const engine_point& point = pts[p];
      listing_printf(listing, "%s%22.6lf  %15.6lf", point.name, point.xpt[0] + x0[0],
                     point.xpt[1] + x0[1]);
      // Stations fill the first nsta entries of pts and add their orientation xex[2]; a target's
      // line ends after its coordinates.
      if (p < nsta)
        listing_printf(listing, "%22.6lf\n", point.xex[2]);
      else
        listing_printf(listing, "\n");
    }
  } else {
    // Output frame: translated back; the mixed earth model lists heights.
    auto listed = [&](const engine_point& point, double v[3]) {
      for (int k = 0; k < 3; ++k) v[k] = point.xpt[k] + x0[k];
      if (typ == 2) v[2] = point.h;
    };
    double v[3];
    for (int p = 0; p < nsta; ++p) {
      const engine_point& point = pts[p];
      listed(point, v);
      listing_printf(listing, "%s\n", point.name);
      // An index of -1 marks a parameter that is not estimated. If either of the two is estimated,
      // both lines gain a column: xex[4] on the first, xex[3] on the second.
      if (point.n1[3] == -1 && point.n1[4] == -1) {
        listing_printf(listing, "RxRyRz :%22.6lf %15.6lf %15.6lf\n", point.xex[0], point.xex[1],
                       point.xex[2]);
        listing_printf(listing, " xyz   :%22.6lf %15.6lf %15.6lf\n", v[0], v[1], v[2]);
      } else {
        listing_printf(listing, "RxRyRz :%22.6lf %15.6lf %15.6lf %15.6lf\n", point.xex[0],
                       point.xex[1], point.xex[2], point.xex[4]);
        listing_printf(listing, " xyz   :%22.6lf %15.6lf %15.6lf %15.6lf\n", v[0], v[1], v[2],
                       point.xex[3]);
      }
    }
    listing_printf(listing, "\n");
    for (int p = nsta; p < npt; ++p) {
      // Targets use the same listed values as stations, so with typ 2 their third column is the
      // height too.
      listed(pts[p], v);
      listing_printf(listing, "%s%22.6lf %15.6lf %15.6lf\n", pts[p].name, v[0], v[1], v[2]);
    }
  }

  if (nobsuv == 0) return;
  listing_printf(listing, "\nCamera information\n");
  for (int c = 0; c < ncam; ++c) camera_block(listing, cams[c], true);
}

// Lists one camera to the given stream. Focal length and principal point are printed in each case;
// a later group appears, as a whole, once at least one of its members is estimated.
void solution::camera_block(std::FILE* file, const engine_camera& cam, bool by_model) {
  const double* q = cam.param;
  auto estimated = [&](int from, int to) {
    for (int k = from; k <= to; ++k)
      if (cam.status[k] != -1) return true;
    return false;
  };
  listing_printf(file, "\n%-9s focal length %16.6lf\n", cam.name, q[0]);
  listing_printf(file, "%10sprincipal point %13.6lf%13.6lf\n", "", q[1], q[2]);
  // With by_model set, the parameter count overrules status: a camera with three parameters or
  // fewer ends here.
  if (by_model && cam.nparam <= 3) return;
  if (estimated(3, 4)) listing_printf(file, "%10saxis trans.  %16.2e%13.2e\n", "", q[3], q[4]);
  if (estimated(5, 7))
    listing_printf(file, "%10sradial dist. %16.2e%13.2e%13.2e\n", "", q[5], q[6], q[7]);
  if (estimated(8, 9)) listing_printf(file, "%10sdecentering  %16.2e%13.2e\n", "", q[8], q[9]);
}
