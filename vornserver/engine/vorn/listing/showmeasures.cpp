/*
 * Dumps the engine's observation arrays to the listing with indices, type, heights, values and
 * residuals. Four kinds share one loop through a local table, and the image coordinates follow in
 * a loop of their own because each takes its pair from obsu and obsv.
 */
#include "project/listing.h"
#include "vorn/vorn.h"

void vorn::showmeasures() {
  const struct {
    const char* heading;
    const engine_observation* obs;
    int count;
  } kinds[] = {{"\nDistances      ndist = %d\n", dist, ndist},
               {"\nHeight difference      ndifh = %d\n", difh, ndifh},
               {"\nHorizontal directions      ndir1 = %d\n", dir1, ndir1},
               {"\nVertival angles      ndir2 = %d\n", dir2, ndir2}};
  // The heading is itself the format string, so each one must hold exactly one %d for the count.
  for (const auto& kind : kinds) {
    listing_printf(listing, kind.heading, kind.count);
    for (int i = 0; i < kind.count; ++i) {
      const engine_observation& o = kind.obs[i];
      listing_printf(listing, "%5d      typ %3d\n", i, o.typ);
      listing_printf(listing, "  %s %15.5lf       %s %15.5lf\n", o.from->name, o.h1, o.to->name,
                     o.h2);
      listing_printf(listing, "     val    %15.6lf     %15.6lf\n", o.val, o.sval);
      listing_printf(listing, "     res    %15.6lf     %15.6lf\n", o.res, o.sres);
    }
  }
  listing_printf(listing, "\nImage coordinates    nobsuv= %d\n", nobsuv);
  for (int i = 0; i < nobsuv; ++i) {
    listing_printf(listing, "  %s  %s %19.5lf %15.6lf %5d\n", obsu[i].from->name,
                   obsu[i].to->name, obsu[i].val, obsv[i].val, obsu[i].typ);
  }
  // The test matters because fflush on a null pointer flushes every open output stream.
  if (listing) std::fflush(listing);
}
