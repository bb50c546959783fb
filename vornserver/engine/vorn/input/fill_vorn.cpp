/*
 * Builds the whole engine input from the project tables: it counts what is used, checks it,
 * allocates the arrays and fills them. The order is binding, because allocation needs the final
 * counts, fill_measure needs the points that fill_pt placed, and the calibration count needs the
 * kinds fill_pt sets. Running out of memory for the lump tables only switches lumps off; other
 * failures end the run with a negative code that tells the step.
 */
#include <cmath>
#include <new>

#include "input/lump_tables.h"
#include "listing/engine_text.h"
#include "project/heap.h"
#include "project/listing.h"
#include "vorn/vorn.h"

int vorn::fill_vorn() {
  if (pproject->photo == 1 && dim != 3) {
    dim = 3;
    pproject->dim = 3;
    report("fill_vorn: With photogrammetric data, dim=3");
  }

  lump_tables tables;
  try {
    // Reserves one id per station and target row up front, so that a shortage of memory shows
    // here, where the run can still go on without lumps.
    tables.ids.reserve(static_cast<std::size_t>(n_sta + n_tar));
  } catch (const std::bad_alloc&) {
    if (pfeedback) pfeedback->feedback("fill_vorn: Could not allocate ilumtable=> no lumps");
    pproject->lump_method = 0;
    tables.ids_available = false;
  }
  chk_numbers(tables);
  // Comes after chk_numbers so that a lump count made there cannot survive without its id table.
  if (!tables.ids_available) nlump = 0;

  if (chk_connect() < 0) {
    report("fill_vorn: Stop in chk_connect");
    return -1;
  }

  bool split_epochs = pproject->lump_method == 9;
  if (split_epochs) {
    try {
      tables.epochs.reserve(static_cast<std::size_t>(n_dir1));
    } catch (const std::bad_alloc&) {
      if (pfeedback) pfeedback->feedback("fill_vorn: Could not allocate itimetable=> no lumps");
      pproject->lump_method = 0;
      nlump = 0;
      split_epochs = false;
    }
  }
  ndist = selectm(obs_distance, tables);
  ndifh = selectm(obs_height_difference, tables);
  ndir1 = selectm(obs_horizontal_direction, tables);
  ndir2 = selectm(obs_zenith_angle, tables);
  if (!split_epochs) tables.epochs.clear();

  if (pproject->photo == 1) count_photo();

  if (verif() < 0) {
    report("fill_vorn: Stop in verif");
    return -2;
  }
  // Runs after the counting, since it tests a sigma factor only for kinds that have observations.
  if (chk_input() < 0) {
    report("fill_vorn: Stop in chk_input");
    return -9;
  }

  // sigma0 is the root mean square of the sigma factors, weighted by the number of observations.
  // An image point counts twice, for its two coordinates. One distance with factor 1 and one
  // direction with factor 7 give sqrt(50 / 2) = 5.
  const double weighted_sum = ndist * sigma_dist * sigma_dist + ndifh * sigma_difh * sigma_difh +
                              ndir1 * sigma_dir1 * sigma_dir1 + ndir2 * sigma_dir2 * sigma_dir2 +
                              2.0 * nobsuv * sigma_photo * sigma_photo;
  const int observations = ndist + ndifh + ndir1 + ndir2 + 2 * nobsuv;
  // Without any observation (photographs whose images all failed) the factor is neutral.
  sigma0 = observations > 0 ? std::sqrt(weighted_sum / observations) : 1.0;

  if (tables.q() > 0) {
    try {
      // Lumped stations come first, then lumped targets; each row has slot 0 for the project index
      // and zeros for epochs not yet entered.
      tables.split.assign(
          static_cast<std::size_t>(tables.lumped_stations + tables.lumped_targets),
          std::vector<int>(static_cast<std::size_t>(tables.q() + 1), 0));
      fill_isplit(tables);
    } catch (const std::bad_alloc&) {
      if (pfeedback) pfeedback->feedback("fill_vorn: Could not allocate isplit");
      pproject->lump_method = 0;
      nlump = 0;
      // With no split rows, fill_pt makes no copies and fill_measure leaves each end at its base
      // point.
      tables.split.clear();
      tables.epochs.clear();
    }
  }
  npt = nsta + ntar;

  if (vornallocate() < 0) {
    report("fill_vorn: Stop in vornallocate");
    return -3;
  }
  fill_pt(tables);
  // Kind 13 carries both a constant and a scale, so it counts in both entries.
  for (int i = 0; i < pproject->n_calib; ++i) {
    const int kind = pproject->edit_calib[i].kind;
    if (kind == 6 || kind == 13) ++ia1[6];
    if (kind == 7 || kind == 13) ++ia1[7];
  }

  const int kinds[] = {obs_distance, obs_height_difference, obs_horizontal_direction,
                       obs_zenith_angle};
  for (int k = 0; k < 4; ++k) {
    // The four kinds fail with -4, -5, -6 and -7 in the order of the list.
    if (count_of(kinds[k]) > 0 && fill_measure(kinds[k], tables) < 0) return -4 - k;
  }
  if (pproject->photo == 1 && fill_photo() < 0) return -8;

  clean_templump(tables);
  if (icon == 2 || icon == 3) fill_connect();
  return 0;
}

// Allocates points, observations and camera data from the counts already set. Any failed
// allocation calls clean() before returning a negative code.
int vorn::vornallocate() {
  if (npt < 1) {
    listing_printf(listing, "\nMust have some points to adjust!!!\n");
    return -1;
  }
  points = heap_alloc<engine_point>(npt);
  if (!points) {
    listing_printf(listing, "\nProgram stops with the allocation of points\n");
    clean();
    return -1;
  }
  // By default each coordinate takes part in a free datum; fill_pt afterwards marks the
  // exceptions.
  for (int i = 0; i < npt; ++i)
    for (int k = 0; k < 3; ++k) points[i].defdatum[k] = 1;

  const struct {
    // A reference to the member pointer, so that the loop's assignment reaches the engine itself.
    engine_observation*& array;
    int count;
    const char* what;
  } observations[] = {{dist, ndist, "dist"}, {difh, ndifh, "difh"}, {dir1, ndir1, "dir1"},
                      {dir2, ndir2, "dir2"}};
  for (const auto& o : observations) {
    if (o.count < 1) continue;
    o.array = heap_alloc<engine_observation>(o.count);
    if (!o.array) {
      listing_printf(listing, "\nProgram stops with the allocation of %s\n", o.what);
      clean();
      return -1;
    }
  }
  if (ncam > 0) {
    cams = heap_alloc<engine_camera>(ncam);
    if (!cams) {
      listing_printf(listing, "\nProgram stops with the allocation of camera\n");
      clean();
      return -2;
    }
  }
  if (nobsuv > 0) {
    obsu = heap_alloc<engine_observation>(nobsuv);
    obsv = heap_alloc<engine_observation>(nobsuv);
    if (!obsu || !obsv) {
      listing_printf(listing, "\nProgram stops with the allocation of obsuv\n");
      clean();
      return -2;
    }
  }
  return 0;
}
