/*
 * Decides which points and observations of a project take part in a run and keeps the engine's
 * counts in step with that choice. A row is used while its sel is positive; dropping an
 * observation negates sel, so the row and its value stay in the project. Points and lumps are
 * counted first, because the lump method settled there decides whether epochs are collected, and
 * the epochs in turn decide how many points splitting adds. The lump tables carry the state
 * between these steps until clean_templump empties them. The dimension check works on observation
 * counts that are already filled.
 */
#include <algorithm>
#include <tuple>
#include <utility>

#include "input/lump_tables.h"
#include "input/name_index.h"
#include "listing/engine_text.h"
#include "project/heap.h"
#include "project/listing.h"
#include "vorn/vorn.h"

namespace {

// A coordinate or rotation that the problem's dimension leaves out is never an
// unknown: status 0 (free) is fixed as well as a positive one.
void fix_status(int& status) {
  // A negative status is left alone: 2 becomes -2, 0 becomes -1 and -3 stays -3.
  if (status > 0) status = -status;
  else if (status == 0) status = -1;
}

}  // namespace

// Sets nsta, ntar and nlump from the used rows, but only adds to nexport and nimport, which
// therefore must start at 0. A point that loses its lump has ilump cleared in the project row
// itself, so later steps see it as not lumped.
void vorn::chk_numbers(lump_tables& tables) {
  nlump = 0;
  // A lumped point must be dated in every direction; one undated direction
  // takes it out of its lump.
  auto keeps_lump = [&](const char* point_name, bool as_source) {
    for (int i = 0; i < n_dir1; ++i) {
      const edit_mes& row = edit_dir1[i];
      // Epoch 0 means undated. Stations are looked for as the source of a direction and targets as
      // its target.
      if (row.sel <= 0 || row.epoch != 0) continue;
      if (!same_name(as_source ? row.source : row.target, point_name)) continue;
      listing_printf(listing, "fill_vorn: no time for %s to %s\n", row.source, row.target);
      listing_printf(listing, "           put lump index 0 to %s\n", point_name);
      return false;
    }
    return true;
  };
  auto register_lump = [&](int id) {
    if (!tables.ids_available) return;
    // An id is entered once, because its position gives the engine's lump number: ilump values 7,
    // 3, 7 give ids {7, 3} and nlump = 2.
    if (std::find(tables.ids.begin(), tables.ids.end(), id) == tables.ids.end()) {
      tables.ids.push_back(id);
      ++nlump;
    }
  };
  auto count_connection = [&](int iprimary) {
    if (iprimary == 1) ++nexport;
    if (iprimary == 2) ++nimport;
  };

  // Counts the used rows of one point kind; returns how many stay lumped.
  auto count_points = [&](auto* rows, int count, bool as_source) {
    int used = 0, lumped = 0;
    for (int i = 0; i < count; ++i) {
      auto& row = rows[i];
      if (row.sel <= 0) continue;
      ++used;
      count_connection(row.iprimary);
      if (row.ilump == 0) continue;
      // Checked before registration, so a point taken out neither counts as lumped nor brings its
      // lump into the table.
      if (!keeps_lump(row.name, as_source)) {
        row.ilump = 0;
        continue;
      }
      ++lumped;
      register_lump(row.ilump);
    }
    return std::pair{used, lumped};
  };
  std::tie(nsta, tables.lumped_stations) = count_points(edit_sta, n_sta, true);
  std::tie(ntar, tables.lumped_targets) = count_points(edit_tar, n_tar, false);

  // Method 0 ignores the lumps that points name; any other method without a registered lump falls
  // back to 0.
  if (pproject->lump_method == 0) {
    nlump = 0;
  } else if (nlump == 0) {
    if (pfeedback) pfeedback->feedback("fill_vorn: Put back the lump methodology to 0");
    pproject->lump_method = 0;
  }
}

// Returns the number of used rows of one kind. For horizontal directions under lump method 9 it
// also collects the distinct epochs, so it must run after chk_numbers, which can reset the method,
// and before fill_isplit, which reads the epochs.
int vorn::selectm(int kind, lump_tables& tables) {
  int count = 0;
  edit_mes* rows = rows_of(kind, count);
  const bool collect = kind == obs_horizontal_direction && pproject->lump_method == 9;
  int used = 0;
  for (int i = 0; i < count; ++i) {
    if (rows[i].sel <= 0) continue;
    ++used;
    const int epoch = rows[i].epoch;
    if (collect && epoch != 0 &&
        std::find(tables.epochs.begin(), tables.epochs.end(), epoch) == tables.epochs.end())
      tables.epochs.push_back(epoch);
  }
  return used;
}

// Expects tables.split to hold one row of 1 + q zeros for each lumped point. The rows are filled
// with stations first and targets after them, the order by which lumped_stations divides the table
// below. The points gained by splitting are then added to nsta and ntar.
void vorn::fill_isplit(lump_tables& tables) {
  const int q = tables.q();
  std::size_t next = 0;
  // Marks, in the point's split row, every epoch at which a used direction
  // names it at the given end.
  auto fill_row = [&](int row_index, const char* point_name, bool as_source) {
    // Without prepared rows nothing is written, and the counts below stay as they are.
    if (next >= tables.split.size()) return;
    std::vector<int>& split = tables.split[next++];
    split[0] = row_index;
    for (int i = 0; i < n_dir1; ++i) {
      const edit_mes& row = edit_dir1[i];
      if (row.sel <= 0 || !same_name(as_source ? row.source : row.target, point_name)) continue;
      const auto at = std::find(tables.epochs.begin(), tables.epochs.end(), row.epoch);
      // The slot follows the position of the epoch: with epochs {5, 8}, a point of row 4 seen only
      // at epoch 8 gives {4, 0, 8}. Several directions at one epoch write the same slot, and
      // undated ones find none, as epoch 0 is never collected.
      if (at != tables.epochs.end()) split[1 + (at - tables.epochs.begin())] = row.epoch;
    }
  };
  for (int i = 0; i < n_sta; ++i)
    if (edit_sta[i].sel > 0 && edit_sta[i].ilump != 0) fill_row(i, edit_sta[i].name, true);
  for (int i = 0; i < n_tar; ++i)
    if (edit_tar[i].sel > 0 && edit_tar[i].ilump != 0) fill_row(i, edit_tar[i].name, false);

  if (debug) {
    listing_printf(listing, "table for points dissociation\n");
    for (std::size_t r = 0; r < tables.split.size(); ++r) {
      const bool station = static_cast<int>(r) < tables.lumped_stations;
      const int row = tables.split[r][0];
      listing_printf(listing, "%s   ", station ? edit_sta[row].name : edit_tar[row].name);
      for (int s = 1; s <= q; ++s) listing_printf(listing, "%3d ", tables.split[r][s]);
      listing_printf(listing, "\n");
    }
  }

  // Extra engine points: a row observed at k epochs becomes k points, a row
  // observed at none stays one.
  auto added_points = [&](std::size_t first, std::size_t last) {
    int added = 0;
    for (std::size_t r = first; r < last && r < tables.split.size(); ++r) {
      const auto& split = tables.split[r];
      // Element 0 is the project row index and is not counted. The row {4, 5, 8} has two epochs
      // and adds one point; {4, 0, 0} adds max(0, 1) - 1 = 0.
      const int slots =
          static_cast<int>(std::count_if(split.begin() + 1, split.end(), [](int e) { return e != 0; }));
      added += std::max(slots, 1) - 1;
    }
    return added;
  };
  const std::size_t stations = static_cast<std::size_t>(tables.lumped_stations);
  const int added_stations = added_points(0, stations);
  nsta += added_stations;
  if (debug) {
    listing_printf(listing, "\nDissociation of points for lumps\n");
    if (added_stations > 0) listing_printf(listing, "Must add %d theodolites\n", added_stations);
  }
  const int added_targets = added_points(stations, tables.split.size());
  ntar += added_targets;
  if (debug) {
    listing_printf(listing, "\nDissociation of points for lumps\n");
    if (added_targets > 0) listing_printf(listing, "Must add %d object points\n", added_targets);
  }
}

void vorn::clean_templump(lump_tables& tables) {
  // With epochs split, and whenever lumps are to be compared after the run,
  // the adjustment itself has no lump unknowns: no engine lump is ever built
  // for it, so no point may name one.
  const bool without_lumps = tables.q() != 0 || pproject->lump_method == 9;
  tables.ids.clear();
  tables.epochs.clear();
  tables.split.clear();
  if (!without_lumps) return;
  nlump = 0;
  for (int i = 0; i < npt; ++i) points[i].lump = 0;
}

// Sets icon as two bits, 1 for export and 2 for import, and makes room for the connection data.
// Each side needs at least dim points: in 3D, 4 exported and 2 imported points give icon = 1. A
// connection that is refused is not an error; only a failed allocation returns -1.
int vorn::chk_connect() {
  icon = 0;
  if (nexport >= dim) icon = 1;
  if (nimport >= dim) icon += 2;
  if (icon == 0) return 0;
  if (istat == -1) {
    report("chk_connect: Simplex case => no connected net", "\n\n");
    icon = 0;
    return 0;
  }
  // Only a pure export is refused here; a run that also imports goes on with icon = 3.
  if (istat == 0 && icon == 1) {
    report("chk_connect: no export possible with solution only", "\n\n");
    icon = 0;
    return 0;
  }
  // Export and import share the two buffers, so the larger side sets their size. Qcon is a packed
  // triangle: dim = 3 and m = 4 give order 12 and 78 values. The long long keeps the products from
  // overflowing an int.
  const long long m = std::max(nexport, nimport);
  heap_free(lcon);
  heap_free(Qcon);
  const long long order = dim * m;
  lcon = heap_alloc<int>(m);
  Qcon = heap_alloc<double>(order * (order + 1) / 2);
  // One weighted row per imported coordinate; set_connect takes off those of the points it drops.
  nweighted = (icon & 2) ? dim * nimport : 0;
  if (!lcon || !Qcon) {
    report("chk_connect: Cannot allocate lcon or Qcon");
    return -1;
  }
  return 0;
}

// Fits the project to its dimension: statuses the dimension leaves out are fixed, observation
// kinds it cannot use are deselected, and checkm removes rows with unusable end points. Returns 0
// when observations remain, else -1 for levelling, -2 for a plane network and -3 otherwise. A kind
// whose count is 0 is passed over, so the counts must be filled before.
int vorn::verif() {
  if (dim == 1) {
    // Levelling: only heights are unknowns; plane coordinates and rotations are fixed.
    for (int i = 0; i < n_sta; ++i) {
      // The word struct is needed because the member edit_sta hides the type of the same name.
      struct edit_sta& row = edit_sta[i];
      if (row.sel <= 0) continue;
      for (int* status : {&row.d1, &row.d2, &row.d1rot, &row.d2rot, &row.d3rot})
        fix_status(*status);
    }
    for (int i = 0; i < n_tar; ++i) {
      if (edit_tar[i].sel <= 0) continue;
      fix_status(edit_tar[i].d1);
      fix_status(edit_tar[i].d2);
    }
    if (ndist != 0) deselall(obs_distance);
    if (ndir1 != 0) deselall(obs_horizontal_direction);
    if (ndir2 != 0) deselall(obs_zenith_angle);
    if (ndifh > 0) ndifh -= checkm(obs_height_difference);
    if (ndifh >= 1) return 0;
    report("verif: no observations for a levelling: it takes height differences only, and the "
           "calculation holds none between its stations and points");
    return -1;
  }
  if (dim == 2) {
    for (int i = 0; i < n_sta; ++i) {
      struct edit_sta& row = edit_sta[i];
      if (row.sel <= 0) continue;
      // Unlike in levelling, d3rot keeps its status, as horizontal directions stay in use here.
      for (int* status : {&row.d3, &row.d1rot, &row.d2rot}) fix_status(*status);
    }
    for (int i = 0; i < n_tar; ++i)
      if (edit_tar[i].sel > 0) fix_status(edit_tar[i].d3);
    if (ndifh != 0) deselall(obs_height_difference);
    if (ndir2 != 0) deselall(obs_zenith_angle);
    if (ndist > 0) ndist = std::max(0, ndist - checkm(obs_distance));
    if (ndir1 > 0) ndir1 = std::max(0, ndir1 - checkm(obs_horizontal_direction));
    if (ndist != 0 || ndir1 != 0) return 0;
    report("verif: no observations for a plane network: it takes distances and horizontal "
           "directions only, and the calculation holds none between its stations and points");
    return -2;
  }
  for (int kind : {obs_distance, obs_height_difference, obs_horizontal_direction,
                   obs_zenith_angle}) {
    // A reference, so the new value reaches the member counts that the test below reads.
    int& count = count_of(kind);
    if (count > 0) count = std::max(0, count - checkm(kind));
  }
  // A photo run may do without these four kinds, so it passes with all counts at 0.
  if (ndist == 0 && ndifh == 0 && ndir1 == 0 && ndir2 == 0 && pproject->photo == 0) {
    report("verif: no observations: the calculation holds no distance, height difference or "
           "direction between its stations and points");
    return -3;
  }
  return 0;
}

// Zeroes the count of the kind together with its rows, so that both agree afterwards.
void vorn::deselall(int kind) {
  count_of(kind) = 0;
  int count = 0;
  edit_mes* rows = rows_of(kind, count);
  for (int i = 0; i < count; ++i) {
    if (rows[i].sel <= 0) continue;
    report(format_text("deselall: Must deselect %s between %s and %s", kind_word(kind),
                       rows[i].source, rows[i].target));
    rows[i].sel = -rows[i].sel;
  }
}

// Deselects used rows whose source or target is unknown or deselected and returns how many. It
// does not touch the count of the kind; the caller must subtract the result.
int vorn::checkm(int kind) {
  int count = 0;
  edit_mes* rows = rows_of(kind, count);
  auto deselected = [&](int index) {
    if (index < 0) return true;
    return index < n_sta ? edit_sta[index].sel < 0 : edit_tar[index - n_sta].sel < 0;
  };
  const bool direction = kind == obs_horizontal_direction || kind == obs_zenith_angle;
  // Numbered as searchnam numbers them: stations first, then targets after n_sta.
  name_index row_names;
  row_names.add_rows(edit_sta, n_sta);
  row_names.add_rows(edit_tar, n_tar, n_sta);
  int dropped = 0;
  for (int i = 0; i < count; ++i) {
    edit_mes& row = rows[i];
    if (row.sel <= 0) continue;
    const int from = row_names.find(row.source);
    const int to = row_names.find(row.target);
    // A direction also needs a station as its source, so from >= n_sta drops it; a distance or
    // height difference may start at a target.
    if (!deselected(from) && !deselected(to) && !(direction && from >= n_sta)) continue;
    report(format_text("checkm: Must deselect %s between %s and %s", kind_word(kind), row.source,
                       row.target));
    row.sel = -row.sel;
    ++dropped;
  }
  return dropped;
}

// A station wins over a target of the same name. With n_sta = 5 the third target gives 7, and an
// unknown name gives -1.
int vorn::searchnam(const char* point_name) const {
  for (int i = 0; i < n_sta; ++i)
    if (same_name(edit_sta[i].name, point_name)) return i;
  for (int i = 0; i < n_tar; ++i)
    if (same_name(edit_tar[i].name, point_name)) return n_sta + i;
  return -1;
}
