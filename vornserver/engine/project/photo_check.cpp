/*
 * Walks the images of a project, looks up the station and camera each one names, reports those not
 * found, and runs closephoto for images whose station has sel 2.
 */
#include <cstdio>
#include <cstring>

#include "project/closephoto.h"
#include "project/listing.h"
#include "project/project.h"

void project::check_photo() {
  if (photo == 0) return;
  std::printf("\ncheck_photo: TO DO\n");
  for (int i = 0; i < n_image; ++i) {
    const struct edit_image& image = edit_image[i];
    if (image.kind <= 0) continue;
    listing_printf(listing, "image %d  with station %s  and camera %s\n", i, image.station,
                   image.camera);
    listing_printf(listing, "file: %s with coordinate system is %d\n", image.file, image.kind);
    const struct edit_sta* station = nullptr;
    // The search stops at the first selected row with the name, so that row alone decides below
    // whether the station has sel 2.
    for (int s = 0; s < n_sta && !station; ++s)
      if (edit_sta[s].sel > 0 && std::strcmp(edit_sta[s].name, image.station) == 0)
        station = &edit_sta[s];
    const struct edit_cam* camera = nullptr;
    for (int c = 0; c < n_cam && !camera; ++c)
      if (edit_cam[c].use > 0 && std::strcmp(edit_cam[c].name, image.camera) == 0)
        camera = &edit_cam[c];
    // Both lookups are reported before the image is skipped, so one run shows a missing station
    // and a missing camera together.
    if (!station) tell(format_text("check_photo: no station for image %d\n", i));
    if (!camera) tell(format_text("check_photo: no camera for image %d\n", i));
    if (!station || !camera || station->sel != 2) continue;
    std::printf("must compute approx for station: %s\n", station->name);
    closephoto job(report_path("closephoto.out"));
    if (job.ready()) job.compute(report_path("closephoto.in"));
  }
}
