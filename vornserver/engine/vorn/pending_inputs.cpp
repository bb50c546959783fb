// Photographs and the import of a connected network are read by later work;
// until then a run that needs them says so and goes on or stops cleanly.

#include "project/listing.h"
#include "vorn/vorn.h"

void vorn::count_photo() {}

int vorn::fill_photo() {
  report("fill_photo: photogrammetric input is not available in this version");
  return -1;
}
