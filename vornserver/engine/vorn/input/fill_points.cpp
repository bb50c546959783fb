/*
 * Fills the engine's point array from the project's used stations and targets, stations in [0,
 * nsta) and targets in [nsta, npt). Status numbers become coordinate codes and datum marks, and on
 * the way the counters ia1, nweighted and nfixh are raised for datumcheck. A lumped point seen in
 * several epochs is followed directly by its copies, a layout fill_measure relies on when it adds
 * an epoch offset. The array must already be allocated with defdatum set to 1, because only
 * exceptions are written here.
 */
#include <algorithm>
#include <cstring>

#include "input/lump_tables.h"
#include "listing/engine_text.h"
#include "project/listing.h"
#include "vorn/vorn.h"

namespace {

// Engine code of one coordinate from its status and the point's `sel`.
int coordinate_code(int status, int sel) {
  // A negative status wins over everything, even for a point whose sel asks for approximation.
  if (status < 0) return code_fixed;
  if (sel == 2) return status == 4 ? code_fixed_in_approximated : code_to_approximate;
  if (status == 4) return code_fixed;
  return code_unknown;
}

// Number of engine points a lumped project row becomes (at least one).
int epoch_points(const std::vector<int>& split_row) {
  // Skips slot 0, the project row index: {5, 0, 3, 7} gives 2 points. A row with no epoch still
  // needs its one base point.
  const auto slots = std::count_if(split_row.begin() + 1, split_row.end(),
                                   [](int epoch) { return epoch != 0; });
  return std::max(static_cast<int>(slots), 1);
}

}  // namespace

void vorn::fill_pt(const lump_tables& tables) {
  const double u = unit_factor(unit);
  const int q = tables.q();
  // ia1 is counted from zero here, and fill_vorn adds the calibration entries 6 and 7 after this
  // method returns.
  std::fill(std::begin(ia1), std::end(ia1), 0);
  int import_slot = 0;

  // Fields that stations and targets share: name, coordinates and their codes,
  // fixed heights, lump and import role. Returns the number of duplicates the
  // point needs for its extra epochs.
  auto fill_common = [&](engine_point& point, const char* point_name, const double x[3],
                         const double sx[3], const int status[3], int sel, int ilump,
                         int iprimary, int f, std::size_t split_first, std::size_t split_last,
                         int row_index) {
    // Copies the full width of the field whatever the length of the name, so point_name must lie
    // in a buffer at least that large. The next line guarantees the terminator.
    std::memcpy(point.name, point_name, sizeof point.name);
    point.name[sizeof point.name - 1] = '\0';
    for (int k = 0; k < 3; ++k) {
      point.xpt[k] = u * x[k];
      point.sxpt[k] = u * sx[k];
      point.n0[k] = coordinate_code(status[k], sel);
      if (point.n0[k] == code_fixed || point.n0[k] == code_fixed_in_approximated) ++ia1[k];
      // Status 2 keeps the coordinate out of a free datum, and status 3 makes it weighted; others
      // keep the default mark 1.
      if (status[k] == 2) {
        point.defdatum[k] = 0;
      } else if (status[k] == 3) {
        point.defdatum[k] = -1;
        ++nweighted;
      }
    }
    // A fixed height on a point that is not fixed in plan gets its own mark, -3, and its own
    // counter, because datumcheck accepts it as height information separately from ia1[2].
    if (dim == 3 && typ == 2 && status[2] == 4) {
      if (status[0] == 4 && status[1] == 4) {
        point.n0[2] = code_fixed;
      } else {
        point.defdatum[2] = -3;
        ++nfixh;
      }
    }
    int duplicates = 0;
    if (ilump != 0) {
      // When lumps were given up nlump is 0, so nothing is found and no lump number is set.
      const int registered = std::min(nlump, static_cast<int>(tables.ids.size()));
      const auto end = tables.ids.begin() + registered;
      const auto at = std::find(tables.ids.begin(), end, ilump);
      // Lump numbers are positions in the id table counted from 1: with ids {4, 9}, ilump 9
      // becomes lump 2.
      if (at != end) point.lump = static_cast<int>(at - tables.ids.begin()) + 1;
      if (q > 0) {
        // Station and target rows may have the same index, so the caller limits the search to its
        // own part of the split table. The base serves the first epoch, hence one duplicate fewer
        // than epochs.
        for (std::size_t r = split_first; r < split_last && r < tables.split.size(); ++r)
          if (tables.split[r][0] == row_index) duplicates = epoch_points(tables.split[r]) - 1;
      }
    }
    // Records the engine index, not the project row, and ignores import points beyond the nimport
    // slots.
    if (iprimary == 2 && lcon && import_slot < nimport) lcon[import_slot++] = f;
    return duplicates;
  };

  // Gives a lumped point its copies for the further epochs, within `limit` slots.
  auto add_copies = [&](int kind, const char* point_name, int f, int copies, int limit) {
    if (copies <= 0) return 0;
    if (debug)
      listing_printf(listing, "fill_pt: must duplicate %s %s %d times\n",
                     kind == 1 ? "station" : "target", point_name, copies);
    // The cut keeps copies inside the station or target part. With f = 3, 2 copies and a limit of
    // 5, only index 4 is written; the returned 2 then takes f to 6, which ends the caller's loop.
    duplicate(kind, f, std::min(copies, limit - 1 - f));
    return copies;
  };

  const std::size_t station_rows = static_cast<std::size_t>(tables.lumped_stations);
  int f = 0;
  for (int i = 0; i < n_sta && f < nsta; ++i) {
    const struct edit_sta& row = edit_sta[i];
    if (row.sel <= 0) continue;
    engine_point& point = points[f];
    const double x[3] = {row.X1, row.X2, row.X3};
    const double sx[3] = {row.sx1, row.sx2, row.sx3};
    const int status[3] = {row.d1, row.d2, row.d3};
    const double rot[3] = {row.X1rot, row.X2rot, row.X3rot};
    const double srot[3] = {row.sx1rot, row.sx2rot, row.sx3rot};
    const int rot_status[3] = {row.d1rot, row.d2rot, row.d3rot};
    for (int k = 0; k < 3; ++k) {
      point.xex[k] = rot[k];
      point.sxex[k] = srot[k];
      // Fixed rotations are counted in ia1[3] to ia1[5], next to the coordinates in ia1[0] to
      // ia1[2].
      if (rot_status[k] == 4 || rot_status[k] < 0) {
        point.n1[k] = -1;
        ++ia1[3 + k];
      } else {
        point.n1[k] = 1;
      }
      if (rot_status[k] == 3) {
        point.defdatum[3 + k] = -1;
        ++nweighted;
      }
    }
    // Neutral start for the calibration slots: constant 0, scale 1, and -1 for not being an
    // unknown.
    point.n1[3] = point.n1[4] = -1;
    point.xex[3] = 0.0;
    point.xex[4] = 1.0;
    if (row.typ == 2) {
      for (int c = 0; c < pproject->n_calib; ++c) {
        struct edit_calib& calib = pproject->edit_calib[c];
        if (calib.kind < 0 || !calib.stations) continue;
        const int listed = std::clamp(calib.n_stations, 0, n_sta);
        if (std::find(calib.stations, calib.stations + listed, i) == calib.stations + listed)
          continue;
        // The constant (slot 3, kind step 6) and the scale (slot 4, kind step 7).
        const struct {
          int status;
          double value, sigma;
          int slot, step;
        } values[] = {{calib.stat_const, calib.constant, calib.sigma_const, 3, 6},
                      {calib.stat_scale, calib.scale, calib.sigma_scale, 4, 7}};
        for (const auto& v : values) {
          if (v.status == 4 || v.status < 0) continue;
          // Adds each step once however many stations share the calibration: 0 becomes 6 with the
          // constant, then 13 with the scale, and 7 stands for the scale alone. A second station
          // finds 13 and changes nothing.
          if (calib.kind == 0 || calib.kind == 13 - v.step) calib.kind += v.step;
          point.xex[v.slot] = v.value;
          // Stores the calibration's index, so all stations listed in it refer to the same
          // unknown.
          point.n1[v.slot] = c;
          if (v.status == 3) {
            // Held at its a-priori value, not an unknown.
            point.n1[v.slot] = -1;
            point.e0[v.slot] = v.value;
            point.sxex[v.slot] = v.sigma;
            ++nweighted;
          }
        }
      }
    }
    const int duplicates = fill_common(point, row.name, x, sx, status, row.sel, row.ilump,
                                       row.iprimary, f, 0, station_rows, i);
    // Must be set before add_copies, since duplicate takes typ from the base.
    point.typ = row.levelled == 1 ? 1 : 0;
    f += add_copies(1, row.name, f, duplicates, nsta) + 1;
  }

  // Targets start at nsta even if the stations did not use up their part.
  f = nsta;
  for (int i = 0; i < n_tar && f < npt; ++i) {
    const struct edit_tar& row = edit_tar[i];
    if (row.sel <= 0) continue;
    const double x[3] = {row.X1, row.X2, row.X3};
    const double sx[3] = {row.sx1, row.sx2, row.sx3};
    const int status[3] = {row.d1, row.d2, row.d3};
    const int duplicates = fill_common(points[f], row.name, x, sx, status, row.sel, row.ilump,
                                       row.iprimary, f, station_rows, tables.split.size(), i);
    f += add_copies(2, row.name, f, duplicates, npt) + 1;
  }

  // A single fixed height at a station whose plane position is weighted cannot
  // carry the datum alone: it becomes weighted too.
  if (dim == 3 && typ == 2 && nfixh == 1) {
    for (int i = 0; i < nsta; ++i) {
      engine_point& point = points[i];
      if (point.defdatum[2] != -3 || point.defdatum[0] != -1 || point.defdatum[1] != -1)
        continue;
      point.defdatum[2] = -1;
      nfixh = 0;
      listing_printf(listing, "\n***** temporary test in fill_pt()***\n");
      listing_printf(listing, "%s\n", point.name);
      listing_printf(listing, "%15.6lf%15.6lf%15.6lf\n", point.xpt[0], point.xpt[1], point.xpt[2]);
      listing_printf(listing, "%15.6lf%15.6lf%15.6lf\n", point.x0[0], point.x0[1], point.x0[2]);
      listing_printf(listing, "h = %15.6lf\n", point.h);
      listing_printf(listing, "\n*****                           ***\n");
      break;
    }
  }
}

// Writes points f + 1 to f + count; the caller keeps them inside the array. Coordinates are not
// copied, so each copy is coded to be approximated for its own epoch.
void vorn::duplicate(int /*kind*/, int f, int count) {
  const engine_point& base = points[f];
  for (int i = 1; i <= count; ++i) {
    engine_point& copy = points[f + i];
    std::memcpy(copy.name, base.name, sizeof copy.name);
    copy.typ = base.typ;
    for (int k = 0; k < 3; ++k) copy.n0[k] = code_to_approximate;
    std::copy(std::begin(base.n1), std::end(base.n1), std::begin(copy.n1));
    std::copy(std::begin(base.defdatum), std::end(base.defdatum), std::begin(copy.defdatum));
  }
}
