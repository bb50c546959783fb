#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "project/fault_points.h"
#include "project/listing.h"
#include "project/memory_room.h"
#include "project/names.h"
#include "project/project.h"

namespace {


// The selected row of `rows` that belongs to the shot of `direction`: row
// `r` when it joins the same source and target, else the first such row; null
// when there is none, so arrays of other lengths or orders are never misread.
edit_mes* matching_row(edit_mes* rows, int n, int r, const edit_mes& direction) {
  auto joins = [&direction](const edit_mes& row) {
    return row.sel > 0 && named(row.source, direction.source) &&
           named(row.target, direction.target);
  };
  if (r < n && joins(rows[r])) return &rows[r];
  for (int i = 0; i < n; ++i)
    if (joins(rows[i])) return &rows[i];
  return nullptr;
}

// Sightings of the selected stations (rows) of the selected targets (columns):
// the direction row + 1, negative when set aside, 0 for none; the last column
// holds each station's count, the last row each target's. A cell set aside
// also keeps the distance row of its shot, found as it is set aside.
class sighting_table {
public:
  // Every row is allocated on its own, with a fault point; `building` follows
  // the row being made (-1 for the list of rows), so that a failure can be
  // named.
  sighting_table(int stations, int targets, int& building) : ns_(stations), nt_(targets) {
    const auto count = [](int n) { return static_cast<std::size_t>(n) + 1; };
    building = -1;
    sized_allocation("tab_obs", count(ns_) * sizeof(std::vector<cell>),
                     [&] { rows_.resize(count(ns_)); });
    for (int i = 0; i <= ns_; ++i) {
      building = i;
      sized_allocation("tab_obs", count(nt_) * sizeof(cell),
                       [&] { rows_[static_cast<std::size_t>(i)].resize(count(nt_)); });
    }
  }
  int& at(int i, int j) { return cell_at(i, j).entry; }
  edit_mes*& distance(int i, int j) { return cell_at(i, j).distance; }
  int& station_count(int i) { return at(i, nt_); }
  int& target_count(int j) { return at(ns_, j); }

  void print(std::FILE* listing, const project& run, const std::vector<int>& stations) {
    for (int i = 0; i < ns_; ++i) {
      listing_printf(listing, "%s  ", run.edit_sta[stations[static_cast<std::size_t>(i)]].name);
      for (int j = 0; j < nt_; ++j) listing_printf(listing, "%4d", at(i, j));
      listing_printf(listing, "%6d\n", station_count(i));
    }
  }

private:
  struct cell {
    int entry = 0;
    edit_mes* distance = nullptr;
  };
  cell& cell_at(int i, int j) {
    return rows_[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)];
  }

  int ns_, nt_;
  std::vector<std::vector<cell>> rows_;
};

}  // namespace

// No exception leaves the check: the allocations it names end it with their
// message, as its other refusals do, and anything else short of memory is
// reported from fixed buffers.
void project::check_blunder() try {
  if (dim != 3) {
    tell("check_blunder: Only 3D checks implemented");
    return;
  }
  int ns = 0, nt = 0;
  for (int i = 0; i < n_sta; ++i) {
    if (edit_sta[i].sel <= 0) continue;
    if (edit_sta[i].typ <= 0) {
      tell("check_blunder: Only trackers and/or total stations implemented");
      return;
    }
    ++ns;
  }
  for (int j = 0; j < n_tar; ++j) nt += edit_tar[j].sel > 0;
  if (ns < 2 || nt < 3) {
    tell("check_blunder: Nothing to check!");
    return;
  }

  std::vector<int> stations, targets;
  try {
    sized_allocation("sel_sta", static_cast<std::size_t>(ns + nt) * sizeof(int), [&] {
      stations.reserve(static_cast<std::size_t>(ns));
      targets.reserve(static_cast<std::size_t>(nt));
    });
  } catch (const std::bad_alloc&) {
    pfeedback->feedback("check_blunder: Cannot allocate sel_sta or sel_tar");
    return;
  }
  for (int i = 0; i < n_sta; ++i)
    if (edit_sta[i].sel > 0) stations.push_back(i);
  for (int j = 0; j < n_tar; ++j)
    if (edit_tar[j].sel > 0) targets.push_back(j);

  std::optional<sighting_table> allocated;
  int building = -1;
  try {
    allocated.emplace(ns, nt, building);
  } catch (const std::bad_alloc&) {
    char line[80];
    if (building < 0)
      std::snprintf(line, sizeof line, "check_blunder: Cannot allocate tab_obs");
    else
      std::snprintf(line, sizeof line, "check_blunder: Cannot allocate tab_obs[%d]", building);
    pfeedback->feedback(line);
    return;
  }
  sighting_table& table = *allocated;
  // Position in `stations` (`targets`) of the first row named `name`, or -1.
  auto position = [](const std::vector<int>& rows, auto* table, const char* name) {
    for (std::size_t k = 0; k < rows.size(); ++k)
      if (named(table[rows[k]].name, name)) return static_cast<int>(k);
    return -1;
  };
  for (int r = 0; r < n_dir1; ++r) {
    const edit_mes& direction = edit_dir1[r];
    if (direction.sel <= 0) continue;
    const int i = position(stations, edit_sta, direction.source);
    const int j = position(targets, edit_tar, direction.target);
    if (i < 0 || j < 0) continue;
    table.at(i, j) = r + 1;
    ++table.station_count(i);
    ++table.target_count(j);
  }
  table.print(listing, *this, stations);

  for (int i = 0; i < ns; ++i)
    if (table.station_count(i) < 3)
      tell(format_text("check_blunder: Will not be able to compute station %s",
                       edit_sta[stations[static_cast<std::size_t>(i)]].name));
  for (int j = 0; j < nt; ++j)
    if (table.target_count(j) < 1)
      tell(format_text("check_blunder: Will not be able to compute target %s",
                       edit_tar[targets[static_cast<std::size_t>(j)]].name));

  double solutions = 1.0;
  for (int j = 0; j < nt; ++j) {
    listing_printf(listing, "%s   %7d  %lf\n", edit_tar[targets[static_cast<std::size_t>(j)]].name,
                   table.target_count(j), solutions);
    solutions *= table.target_count(j);
  }
  tell(format_text("check_blunder: There are %lf solutions", solutions));

  // One sighting per target, from the first station that has one.
  for (int i = 0; i < ns; ++i) table.station_count(i) = 0;
  for (int j = 0; j < nt; ++j) {
    bool kept = false;
    for (int i = 0; i < ns; ++i) {
      if (table.at(i, j) <= 0) continue;
      if (kept) {
        table.at(i, j) = -table.at(i, j);
      } else {
        kept = true;
        ++table.station_count(i);
      }
    }
  }
  table.print(listing, *this, stations);

  // Every station needs three sightings to be resected.
  for (int i = 0; i < ns; ++i) {
    const char* station = edit_sta[stations[static_cast<std::size_t>(i)]].name;
    const int missing = 3 - table.station_count(i);
    if (missing <= 0) {
      listing_printf(listing, "station %s will be determined with %d shots\n", station,
                     table.station_count(i));
      continue;
    }
    listing_printf(listing, "%d shots should be added to station %s\n", missing, station);
    for (int j = 0, taken = 0; j < nt && taken < missing; ++j)
      if (table.at(i, j) < 0) {
        table.at(i, j) = -table.at(i, j);
        ++table.station_count(i);
        ++taken;
      }
  }
  listing_printf(listing, "After deselection\n");
  table.print(listing, *this, stations);

  // The set-aside shots leave the rows, with their vertical angles and distances.
  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nt; ++j) {
      if (table.at(i, j) >= 0) continue;
      edit_mes& direction = edit_dir1[-1 - table.at(i, j)];
      edit_mes* vertical = matching_row(edit_dir2, n_dir2, -1 - table.at(i, j), direction);
      table.distance(i, j) = matching_row(edit_dist, n_dist, -1 - table.at(i, j), direction);
      for (edit_mes* row : {&direction, vertical, table.distance(i, j)})
        if (row) row->sel = -row->sel;
    }

  if (edit_app(ns, 0, nt, 0) != 0) tell("check_blunder: edit_app_three failed");

  for (int i = 0; i < ns; ++i)
    for (int j = 0; j < nt; ++j) {
      const edit_mes* distance = table.distance(i, j);
      if (table.at(i, j) >= 0 || !distance) continue;
      const edit_mes& direction = edit_dir1[-1 - table.at(i, j)];
      const struct edit_sta& s = edit_sta[stations[static_cast<std::size_t>(i)]];
      const struct edit_tar& t = edit_tar[targets[static_cast<std::size_t>(j)]];
      const double computed =
          std::sqrt((t.X1 - s.X1) * (t.X1 - s.X1) + (t.X2 - s.X2) * (t.X2 - s.X2) +
                    (t.X3 - s.X3) * (t.X3 - s.X3));
      listing_printf(listing, "%s %s %15.6lf \n", direction.source, direction.target,
                     computed - distance->real);
    }
  if (listing) std::fflush(listing);
} catch (const std::bad_alloc& failure) {
  report_allocation_failure(listing, pfeedback, "check_blunder", failure);
}
