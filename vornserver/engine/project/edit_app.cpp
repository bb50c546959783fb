#include <cstring>

#include "datum_frame.h"
#include "project/listing.h"
#include "project/project.h"
#include "resection.h"

namespace {

int first_station(const project& run, bool levelled_only) {
  for (int i = 0; i < run.n_sta; ++i)
    if (run.edit_sta[i].sel > 0 && (!levelled_only || run.edit_sta[i].levelled == 1)) return i;
  return -1;
}

// Directions, whatever their sel, aiming at `target` from a station with sel 1.
int known_station_sightings(const project& run, const char* target) {
  int count = 0;
  for (int i = 0; i < run.n_dir1; ++i) {
    const edit_mes& direction = run.edit_dir1[i];
    if (std::strcmp(direction.target, target) != 0) continue;
    for (int s = 0; s < run.n_sta; ++s)
      if (run.edit_sta[s].sel == 1 && std::strcmp(run.edit_sta[s].name, direction.source) == 0) {
        ++count;
        break;
      }
  }
  return count;
}

}  // namespace

int project::edit_app(int nsel_sta, int nknown_sta, int nsel_tar, int nknown_tar) {
  if (n_sta < 1) return 0;
  // Resect station i; true when it is known now. A station whose sightings
  // were all unusable comes back with 0 and still unknown.
  auto resect = [this](int i) {
    const int count = known_sightings(*this, i);
    return count > 2 && do_resect(i, count) == 0 && edit_sta[i].sel == 1;
  };

  bool resections_first = false;
  if (nknown_sta < 1) {
    if (nknown_tar > 2) {
      resections_first = true;
    } else {
      // The first selected station's coordinates and angles define the frame.
      const int reference = first_station(*this, false);
      if (reference < 0) return 0;
      edit_sta[reference].sel = 1;
      nknown_sta = 1;
    }
  }

  bool progress = true;
  for (bool first_pass = true; progress; first_pass = false) {
    progress = false;
    if ((!first_pass || resections_first) && nknown_sta < nsel_sta)
      for (int i = 0; i < n_sta; ++i)
        if (edit_sta[i].sel == 2 && edit_sta[i].typ > 0 && resect(i)) {
          ++nknown_sta;
          progress = true;
        }
    if (nknown_tar < nsel_tar)
      for (int i = 0; i < n_tar; ++i) {
        if (edit_tar[i].sel != 2) continue;
        const int count = known_station_sightings(*this, edit_tar[i].name);
        // do_inter also returns 0 when it had too few stations: not progress.
        if (count >= 1 && do_inter(i, count, 0) == 0 && edit_tar[i].sel == 1) {
          ++nknown_tar;
          progress = true;
        }
      }
  }
  // Theodolites are resected only now, from every target the spreading found.
  for (int i = 0; i < n_sta; ++i)
    if (edit_sta[i].sel == 2) resect(i);

  int height_differences = 0;
  for (int i = 0; i < n_difh; ++i) height_differences += edit_difh[i].sel > 0;
  if (const int levelled = first_station(*this, true); levelled >= 0) {
    listing_printf(listing, "\nedit_app: Use the first theodolite to level the datum\n");
    chg_datum(levelled);
  } else if (height_differences > 1) {
    listing_printf(listing, "\nedit_app: Use height differences to level the datum\n");
    double a = 0.0, b = 0.0;
    lev_datum(height_differences, &a, &b);
    // Turning about the origin by the tilts; no station row stands in for it.
    const double origin[3] = {0.0, 0.0, 0.0};
    const double angles[3] = {-b, a, 0.0};
    change_frame(*this, origin, angles);
  }
  for (int i = 0; i < n_sta; ++i) {
    struct edit_sta& row = edit_sta[i];
    if (row.sel > 0 && row.levelled == 1) row.X1rot = row.X2rot = 0.0;
  }
  return 0;
}
