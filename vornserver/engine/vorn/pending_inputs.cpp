// The import of a connected network is read by later work; until then a run
// that needs it says so and goes on.

#include "project/listing.h"
#include "vorn/vorn.h"

void vorn::fill_connect() {
  report(format_text("fill_vorn: Cannot read connection file %s: connection import is not "
                     "available in this version",
                     pproject->confile));
  icon = 0;
  nweighted -= dim * nimport;
  report("=>disable connected computation");
}
