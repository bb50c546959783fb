/*
 * Prepares the engine for a solver in a fixed order: fill the records, check lumps and datum, run
 * vornapprox where it applies, then set up the connection. A failing checked step ends the
 * preparation with its own code, from -1 to -6.
 */
#include "project/listing.h"
#include "vorn/vorn.h"

int vorn::vornstart() {
  auto flush = [&] {
    if (listing) std::fflush(listing);
  };
  if (fill_vorn() != 0) {
    flush();
    return -1;
  }
  trigapprox();
  summary();
  flush();
  if (nlump > 0 && pproject->lump_method != 9 && lumpcheck() < 0) return -2;
  if (datumcheck() != 0) {
    flush();
    return -3;
  }
  if (istat == -2 || pproject->photo != 0) {
    // These runs skip vornapprox, so a nonzero iapprox stops them.
    if (iapprox != 0) {
      listing_printf(listing, "\nvornstart: for error propagation, need coordinates\n");
      if (pfeedback) pfeedback->feedback("vornstart: for error propagation, need coordinates");
      flush();
      return -5;
    }
  } else if (vornapprox() != 0) {
    flush();
    return -4;
  }
  set_prepare();
  if ((icon == 2 || icon == 3) && set_connect() < 0) return -6;
  summary2();
  outputapprox();
  flush();
  return 0;
}
