/*
 * Turns the used project rows of one observation kind into engine observations, with lengths
 * scaled by the unit factor and angles converted by the project. Both ends are looked up by name
 * among the engine points and, for lumped points, moved on to the copy for the row's epoch.
 * fill_pt must therefore have placed the points and their copies first, and datumcheck later reads
 * the ntie counts made here. The two small methods at the end search a point by name and unpack a
 * digit flag.
 */
#include <algorithm>

#include "input/lump_tables.h"
#include "input/name_index.h"
#include "listing/engine_text.h"
#include "project/listing.h"
#include "project/sigma_floor.h"
#include "vorn/vorn.h"

namespace {

// How far past its base engine point the copy of a lumped point for `epoch`
// lies: the number of non-empty epoch slots before the slot holding it. -1
// when no split row of that name holds the epoch.
int epoch_offset(const lump_tables& tables, const vorn& engine, const char* point_name,
                 int epoch) {
  for (std::size_t r = 0; r < tables.split.size(); ++r) {
    // Slot 0 holds the row's index in its own project table, and the slots after it hold epochs,
    // with 0 for an empty one. That is why the search and the count both start at begin() + 1.
    const std::vector<int>& split = tables.split[r];
    const bool station = static_cast<int>(r) < tables.lumped_stations;
    const char* row_name =
        station ? engine.edit_sta[split[0]].name : engine.edit_tar[split[0]].name;
    if (!same_name(row_name, point_name)) continue;
    const auto slot = std::find(split.begin() + 1, split.end(), epoch);
    if (slot == split.end()) continue;
    // For the row {5, 0, 3, 7}, epoch 3 gives 0, the base point itself, and epoch 7 gives 1, the
    // first copy.
    return static_cast<int>(std::count_if(split.begin() + 1, slot, [](int e) { return e != 0; }));
  }
  return -1;
}

}  // namespace

int vorn::fill_measure(int kind, const lump_tables& tables) {
  const double u = unit_factor(unit);
  const int q = tables.q();
  int rows_count = 0;
  edit_mes* rows = rows_of(kind, rows_count);
  engine_observation* observations = kind == obs_distance            ? dist
                                     : kind == obs_height_difference ? difh
                                     : kind == obs_horizontal_direction ? dir1
                                                                        : dir2;
  const int wanted = count_of(kind);
  name_index point_names;
  // Copies carry the name of their base point and stand after it, so the lookup yields the base
  // and the epoch offset is added afterwards.
  point_names.add_rows(points, npt);
  int filled = 0;
  // Stopping at `wanted` keeps the writes within the number of observations counted for this kind.
  for (int i = 0; i < rows_count && filled < wanted; ++i) {
    const edit_mes& row = rows[i];
    if (row.sel <= 0) continue;
    engine_observation& obs = observations[filled];
    if (row.sel == obs_calibrated_distance) obs.typ = 1;

    const int from = point_names.find(row.source);
    const int to = point_names.find(row.target);
    if (from < 0 || to < 0) {
      report(format_text("fill_measure: %s %d between %s and %s names %s, which is no used point",
                         kind_word(kind), i, row.source, row.target,
                         from < 0 ? row.source : row.target));
      return from < 0 ? -1 : -2;
    }
    int from_index = from, to_index = to;
    if (q > 0 && row.epoch != 0) {
      if (debug)
        listing_printf(listing, "fill_measure: %-5d : %s to %s at %d\n", i, row.source,
                       row.target, row.epoch);
      // Both ends move to their copies for the observation's epoch.
      const int from_offset = epoch_offset(tables, *this, row.source, row.epoch);
      // Offset 0 is the base and -1 means no split row holds the epoch; in both cases the end
      // stays at the base point.
      if (from_offset > 0) from_index += from_offset;
      const int to_offset = epoch_offset(tables, *this, row.target, row.epoch);
      if (to_offset > 0) {
        if (debug) listing_printf(listing, "change ip2 from %d to %d\n", to, to + to_offset);
        to_index += to_offset;
      }
    }
    obs.from = &points[from_index];
    obs.to = &points[to_index];
    obs.h1 = row.h1;
    obs.h2 = row.h2;
    // The tie is counted on the copy actually observed, so every epoch of a lumped point needs
    // observations of its own in datumcheck.
    ++obs.from->ntie;
    ++obs.to->ntie;

    // The choice goes by the row's own sel and not by `kind`, since calibrated distances share an
    // array with plain ones.
    switch (row.sel) {
      case obs_distance:
      case obs_calibrated_distance:
      case obs_height_difference:
        obs.val = u * row.real;
        obs.sval = u * row.std;
        break;
      case obs_horizontal_direction:
      case obs_zenith_angle: {
        const bool horizontal = row.sel == obs_horizontal_direction;
        obs.val = horizontal ? pproject->rawtoh(1, row.real) : pproject->rawtov(1, row.real);
        // The conversion marks an invalid reading with a value no valid one gives.
        if (obs.val == (horizontal ? 2.0 * pproject->pi : pproject->pi)) {
          listing_printf(listing, horizontal ? "fill_measure: horizontal directions..\n"
                                             : "fill_measure: vertical angles..\n");
          report(format_text("fill_measure: %s %d from %s to %s: reading %.6f gon outside %s",
                             kind_word(row.sel), i, row.source, row.target, row.real,
                             horizontal ? "[0, 400)" : "[0, 200]"));
          return horizontal ? -4 : -5;
        }
        obs.sval = gon_sigma_in_radians(row.std);
        break;
      }
      default:
        obs.val = row.real;
        obs.sval = row.std;
        break;
    }
    obs.epoch = row.epoch;
    ++filled;
  }
  if (listing) std::fflush(listing);
  return 0;
}

// Scans in order and returns the first match, which for a lumped point is its base; -1 if the name
// is unknown.
int vorn::vornsearch(const char* point_name) const {
  for (int i = 0; i < npt; ++i)
    if (same_name(points[i].name, point_name)) return i;
  return -1;
}

// Reads five decimal digits from the left as on/off switches: 10110 gives 1, 0, 1, 1, 0. Digits
// must be 0 or 1, because a larger one is not subtracted and turns all the digits after it to 0 as
// well.
void vorn::flagdecode(int flag, int& a, int& b, int& c, int& d, int& e) {
  int* digits[] = {&a, &b, &c, &d, &e};
  int place = 10000;
  for (int* digit : digits) {
    if (flag / place == 1) {
      *digit = 1;
      flag -= place;
    } else {
      *digit = 0;
    }
    place /= 10;
  }
}
