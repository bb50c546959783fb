/*
 * Dumps each engine point to the listing, with its coordinates, approximate values, sigmas, extra
 * parameters, index arrays, datum flags and the ell matrix, then the engine's own ia1 indices
 * once. It only reads the points, so it can be called between steps to compare states.
 */
#include "project/listing.h"
#include "vorn/vorn.h"

void vorn::showpoints() {
  for (int i = 0; i < npt; ++i) {
    const engine_point& p = points[i];
    listing_printf(listing, "\n points[%d]     %s\n", i, p.name);
    listing_printf(listing, "  xpt    %15.6lf %15.6lf %15.6lf\n", p.xpt[0], p.xpt[1], p.xpt[2]);
    listing_printf(listing, "  x0     %15.6lf %15.6lf %15.6lf\n", p.x0[0], p.x0[1], p.x0[2]);
    listing_printf(listing, "  sxpt   %15.6lf %15.6lf %15.6lf\n", p.sxpt[0], p.sxpt[1], p.sxpt[2]);
    listing_printf(listing, "  h      %15.6lf\n", p.h);
    const struct {
      const char* label;
      const double* v;
    } extras[] = {{"  xex    ", p.xex}, {"  e0     ", p.e0}, {"  sxex   ", p.sxex}};
    // These arrays have five entries each, printed as a group of three and a group of two.
    for (const auto& x : extras)
      listing_printf(listing, "%s%15.6lf %15.6lf %15.6lf   %15.6lf %15.6lf\n", x.label, x.v[0],
                     x.v[1], x.v[2], x.v[3], x.v[4]);
    listing_printf(listing, "  n0         %3d %3d %3d\n", p.n0[0], p.n0[1], p.n0[2]);
    listing_printf(listing, "  n1         %3d %3d %3d    %3d %3d\n", p.n1[0], p.n1[1], p.n1[2],
                   p.n1[3], p.n1[4]);
    // No line end here: the next call continues the same line with entries 3 to 7.
    listing_printf(listing, "  defdatum   %3d %3d %3d", p.defdatum[0], p.defdatum[1],
                   p.defdatum[2]);
    listing_printf(listing, "    %3d %3d %3d     %3d %3d\n", p.defdatum[3], p.defdatum[4],
                   p.defdatum[5], p.defdatum[6], p.defdatum[7]);
    listing_printf(listing, "  ntie      %4d\n", p.ntie);
    listing_printf(listing, "  typ       %4d\n", p.typ);
    // The nine values of ell are stored by columns, so printed row j takes entries j, j+3 and j+6.
    // Row 1 shows ell[1], ell[4] and ell[7].
    for (int j = 0; j < 3; ++j)
      listing_printf(listing, j == 0 ? "  ell   %15.6lf %15.6lf %15.6lf\n"
                                     : "        %15.6lf %15.6lf %15.6lf\n",
                     p.ell[j], p.ell[j + 3], p.ell[j + 6]);
  }
  listing_printf(listing, "\n  ia1        %3d %3d %3d   %3d %3d %3d         %3d %3d\n", ia1[0],
                 ia1[1], ia1[2], ia1[3], ia1[4], ia1[5], ia1[6], ia1[7]);
  if (listing) std::fflush(listing);
}
