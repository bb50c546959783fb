// Cameras, images and their image coordinate files as engine cameras and
// image observation pairs.

#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>

#include "listing/engine_text.h"
#include "project/listing.h"
#include "vorn/image_lines.h"
#include "vorn/vorn.h"

namespace {

// A fixed field as text, read no further than its width when it lacks its NUL.
template <std::size_t N>
std::string field_text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// More pairs than this would overflow the engine's counts.
constexpr int pair_limit = INT_MAX / 4;

}  // namespace

// Adds the cameras in use to ncam and the usable image coordinates of accepted images to nobsuv.
// An image that is not accepted gets its kind negated, so that fill_photo skips it through its own
// kind test.
void vorn::count_photo() {
  for (int c = 0; c < pproject->n_cam; ++c)
    if (pproject->edit_cam[c].use > 0) ++ncam;

  // searchnam numbers stations first and targets from n_sta on: with n_sta = 5, row 7 is
  // edit_tar[2]. An unknown name gives -1 and counts as not selected.
  auto selected_point = [&](int row) {
    if (row < 0) return false;
    return row < n_sta ? edit_sta[row].sel > 0 : edit_tar[row - n_sta].sel > 0;
  };
  for (int i = 0; i < pproject->n_image; ++i) {
    edit_image& image = pproject->edit_image[i];
    if (image.kind <= 0) continue;
    const int station = searchnam(field_text(image.station).c_str());
    bool read = false;
    long long count = 0;
    if (station >= 0 && station < n_sta && edit_sta[station].sel > 0) {
      std::ifstream file(field_text(image.file));
      if (file) {
        read = true;
        for_each_image_line(file, [&](const image_line& line) {
          if (!line.name.empty() && selected_point(searchnam(line.name.c_str()))) ++count;
        });
      }
    }
    // Tested before the addition, with count held in a long long, so the int sum below cannot pass
    // pair_limit.
    if (read && count > pair_limit - nobsuv) {
      report(format_text("count_photo: too many image coordinates in %s",
                         field_text(image.file).c_str()));
      read = false;
    }
    // An image needs at least four usable points; a count of 3 still rejects it.
    if (read && count > 3)
      nobsuv += static_cast<int>(count);
    else
      image.kind = -image.kind;
  }
}

// Fills cams, obsu and obsv within the counts made by count_photo. Returns 0, -1 for an invalid
// pixel size or an unknown camera or station, and -2 when more cameras or pairs turn up than were
// counted. The observations keep pointers into points, so that array must be in place before and
// must not move afterwards.
int vorn::fill_photo() {
  int filled_cameras = 0;
  for (int c = 0; c < pproject->n_cam; ++c) {
    const edit_cam& row = pproject->edit_cam[c];
    if (row.use <= 0) continue;
    if (filled_cameras >= ncam) {
      listing_printf(listing, "fill_photo: Pb in counting cameras\n");
      return -2;
    }
    // Image coordinates are divided by the pixel size.
    if (!(row.pixel_x > 0.0 && row.pixel_y > 0.0 && std::isfinite(row.pixel_x) &&
          std::isfinite(row.pixel_y))) {
      report(format_text("fill_photo: camera %s has no valid pixel size",
                         field_text(row.name).c_str()));
      return -1;
    }
    engine_camera& cam = cams[filled_cameras++];
    const std::string name = field_text(row.name);
    std::memcpy(cam.name, name.data(), name.size());
    cam.pixel_x = row.pixel_x;
    // The division is in floating point, so an odd size keeps its half: 4001 pixels give 2000.5.
    cam.cx = row.npixel_x / 2.0;
    cam.pixel_y = row.pixel_y;
    cam.cy = row.npixel_y / 2.0;
    int unused = 0;
    for (int k = 0; k < camera_param_count; ++k) {
      cam.param[k] = row.param[k];
      // Status -1 keeps a parameter out of the unknowns, while 0 lets set_prepare replace it by an
      // unknown number. Statuses 3 and 4 also end as -1 but do not add to unused.
      switch (row.status[k]) {
        case -1:
          ++unused;
          cam.status[k] = -1;
          break;
        case 3:
          listing_printf(listing, "no weighted implemented yet\n");
          cam.status[k] = -1;
          break;
        case 4: cam.status[k] = -1; break;
        default: cam.status[k] = 0; break;
      }
    }
    // Exactly seven parameters of row status -1 cut the camera to its first three; the loop below
    // then fixes the others, whatever status they had.
    cam.nparam = unused == 7 ? 3 : camera_param_count;
    for (int k = cam.nparam; k < camera_param_count; ++k) cam.status[k] = -1;
  }

  int pairs = 0;
  for (int i = 0; i < pproject->n_image; ++i) {
    const edit_image& image = pproject->edit_image[i];
    if (image.kind <= 0) continue;
    const std::string camera_name = field_text(image.camera);
    int camera = -1;
    // Only cameras in use were copied to cams, so an image that names an unused one ends in the
    // error below.
    for (int c = 0; c < filled_cameras && camera < 0; ++c)
      if (camera_name == field_text(cams[c].name)) camera = c;
    if (camera < 0) {
      listing_printf(listing, "fill_photo:Pb at image %d\n", i);
      listing_printf(listing, "with camera %s\n", camera_name.c_str());
      if (pfeedback)
        pfeedback->feedback(
            format_text("fill_photo:Pb at image %d with camera %s", i, camera_name.c_str())
                .c_str());
      return -1;
    }
    const std::string station_name = field_text(image.station);
    const int station = vornsearch(station_name.c_str());
    // Stations come first in points, so an index from nsta on is a target and cannot carry an
    // image.
    if (station < 0 || station >= nsta) {
      listing_printf(listing, "fill_photo:Pb at image %d\n", i);
      listing_printf(listing, "with station %s\n", station_name.c_str());
      if (pfeedback)
        pfeedback->feedback(
            format_text("fill_photo:Pb at image %d with station %s", i, station_name.c_str())
                .c_str());
      return -1;
    }
    std::ifstream file(field_text(image.file));
    if (!file) continue;

    bool overrun = false;
    for_each_image_line(file, [&](const image_line& line) {
      // Returning leaves only the current line, so after an overrun the remaining lines must be
      // turned away here one by one.
      if (overrun || line.count < 2 || line.name.empty()) return;
      const int point = vornsearch(line.name.c_str());
      if (point < 0) return;
      // The file may have grown since it was counted.
      if (pairs >= nobsuv) {
        overrun = true;
        return;
      }
      // One image point gives two observations at the same index, its first coordinate in obsu and
      // its second in obsv.
      engine_observation* pair[2] = {&obsu[pairs], &obsv[pairs]};
      for (int axis = 0; axis < 2; ++axis) {
        engine_observation& obs = *pair[axis];
        obs = engine_observation{};
        obs.typ = camera;
        obs.from = &points[station];
        obs.to = &points[point];
        obs.val = line.values[axis];
        // Values 2 and 3 are optional sigmas: with count = 3 the first axis takes values[2] and
        // the second falls back to sigma_photo.
        obs.sval = line.count > 2 + axis ? line.values[2 + axis] : sigma_photo;
      }
      points[station].ntie += 2;
      points[point].ntie += 2;
      ++pairs;
    });
    if (overrun) {
      listing_printf(listing, "fill_photo: Pb in counting\n");
      if (pfeedback) pfeedback->feedback("fill_photo: Pb in counting");
      return -2;
    }
  }
  // Files that did not open and lines passed over can leave fewer pairs than counted, so nobsuv is
  // lowered to the pairs really filled.
  nobsuv = pairs;
  return 0;
}
