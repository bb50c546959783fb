/*
 * Lists a project's edit rows as plain text: stations, targets, cameras and images. A section
 * appears when its row count is above 0, even if the rows in it are all skipped, and the project
 * itself is only read.
 */
#include "project/listing.h"
#include "project/project.h"

void project::show_edit() {
  listing_printf(listing, "\nSummary of the Edit structures in project\n");
  if (n_sta > 0) {
    listing_printf(listing, "\nStructure edit_sta\n");
    for (int i = 0; i < n_sta; ++i)
      listing_printf(listing, "%5d   %s      of type %d\n", i, edit_sta[i].name,
                     edit_sta[i].typ);
  }
  if (n_tar > 0) {
    listing_printf(listing, "\nStructure edit_tar\n");
    for (int i = 0; i < n_tar; ++i) listing_printf(listing, "%5d   %s\n", i, edit_tar[i].name);
  }
  if (photo) listing_printf(listing, "\nProject with photogrammetric data\n");
  if (n_cam > 0) {
    listing_printf(listing, "\nStructure edit_cam\n");
    for (int i = 0; i < n_cam; ++i) {
      const struct edit_cam& camera = edit_cam[i];
      // Cameras with `use` 0 or less are left out but still counted, so the printed numbers are
      // array indices and may have gaps.
      if (camera.use <= 0) continue;
      listing_printf(listing, "%5d   %s\n", i, camera.name);
      // The blank padded to 7 columns plus one space puts the details under the name, which starts
      // after 5 + 3 columns.
      listing_printf(listing, "%7s focal in mm%9.2lf\n", " ", camera.param[0]);
      listing_printf(listing, "%7s number of pixels  %d  %d\n", " ", camera.npixel_x,
                     camera.npixel_y);
      listing_printf(listing, "%7s dimension in mm %9.7lf %9.7lf\n", " ", camera.pixel_x,
                     camera.pixel_y);
    }
  }
  if (n_image > 0) {
    listing_printf(listing, "\nStructure edit_image\n");
    for (int i = 0; i < n_image; ++i) {
      const struct edit_image& image = edit_image[i];
      if (image.kind <= 0) continue;
      listing_printf(listing, "%5d   %s", i, image.file);
      // Kind 1 alone means cornered pixels; any other positive kind is listed as centered world
      // units.
      listing_printf(listing, image.kind == 1 ? "  in cornered pixel\n"
                                              : "  in centered world unit\n");
      listing_printf(listing, "%7s %s\n", " ", image.camera);
      listing_printf(listing, "%7s %s\n", " ", image.station);
    }
  }
  listing_printf(listing, "\nEnd of Summary of the Edit structures in project\n");
}
