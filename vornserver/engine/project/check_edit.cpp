/*
 * Counts, for a 3D project, the selected observations at each selected station and target, offers
 * to write these counts to a text report, and then decides whether approximate values can be
 * computed. The counts sit in two vectors that run parallel to the edit_sta and edit_tar rows, so
 * an index means the same row in both. edit_app is started only when every selected target has a
 * distance from a selected station, some selected row is not yet known, and the user does not
 * choose to skip it.
 */
#include <cstring>
#include <new>
#include <vector>

#include "project/listing.h"
#include "project/names.h"
#include "project/project.h"
#include "project/report_file.h"

namespace {

// Selected observations of one point, per kind.
struct shot_counts {
  int dist = 0, difh = 0, dir1 = 0, dir2 = 0;
  int dist_from_station = 0;  // targets: distances from selected stations
  // dist_from_station stays out of the sum because those distances are already counted in dist.
  int total() const { return dist + difh + dir1 + dir2; }
};


// Selected rows of `rows` for which `joins` holds.
template <class Joins>
int count_rows(const edit_mes* rows, int n, Joins joins) {
  int count = 0;
  for (int i = 0; i < n; ++i) count += rows[i].sel > 0 && joins(rows[i]);
  return count;
}

template <class Row>
void report_rows(std::FILE* file, const Row* rows, const std::vector<shot_counts>& counts) {
  // Needs at least counts.size() entries in rows, in the same order. An unselected row still
  // prints its name, but without figures.
  for (std::size_t i = 0; i < counts.size(); ++i) {
    listing_printf(file, "%s   ", rows[i].name);
    const shot_counts& c = counts[i];
    if (rows[i].sel < 1)
      listing_printf(file, "\n");
    else
      listing_printf(file, "%5d shots     %4d%4d%4d%4d\n", c.total(), c.dist, c.difh, c.dir1,
                     c.dir2);
  }
}

}  // namespace

void project::check_edit() {
  if (dim != 3) {
    tell("check_edit: Only 3D checks implemented");
    return;
  }
  std::vector<shot_counts> stations, targets;
  try {
    stations.resize(static_cast<std::size_t>(n_sta));
  } catch (const std::bad_alloc&) {
    tell("check_edit: Cannot allocate sta structures");
    return;
  }
  try {
    targets.resize(static_cast<std::size_t>(n_tar));
  } catch (const std::bad_alloc&) {
    tell("check_edit: Cannot allocate tar structures");
    return;
  }

  int nsel_sta = 0, nknown_sta = 0, nsel_tar = 0, nknown_tar = 0;
  for (int i = 0; i < n_sta; ++i) {
    const struct edit_sta& row = edit_sta[i];
    if (row.sel <= 0) continue;
    ++nsel_sta;
    // A selected row with sel 1 is known; any other positive sel counts as selected but still
    // without approximate values.
    nknown_sta += row.sel == 1;
    auto from = [&row](const edit_mes& m) { return named(m.source, row.name); };
    shot_counts& c = stations[static_cast<std::size_t>(i)];
    c.dist = count_rows(edit_dist, n_dist, from);
    c.difh = count_rows(edit_difh, n_difh, from);
    c.dir1 = count_rows(edit_dir1, n_dir1, from);
    c.dir2 = count_rows(edit_dir2, n_dir2, from);
  }
  for (int i = 0; i < n_tar; ++i) {
    const struct edit_tar& row = edit_tar[i];
    if (row.sel <= 0) continue;
    ++nsel_tar;
    nknown_tar += row.sel == 1;
    // A distance or height difference counts at whichever end the target stands, so one between
    // two selected targets is counted for both. Directions count only for the target they aim at.
    auto either_end = [&row](const edit_mes& m) {
      return named(m.source, row.name) || named(m.target, row.name);
    };
    auto to = [&row](const edit_mes& m) { return named(m.target, row.name); };
    auto from_station = [this, &either_end](const edit_mes& m) {
      if (!either_end(m)) return 0;
      // Looks up the source among the selected stations, so a distance measured from anything else
      // adds nothing.
      int stations_named = 0;
      for (int s = 0; s < n_sta; ++s)
        stations_named += edit_sta[s].sel > 0 && named(edit_sta[s].name, m.source);
      return stations_named;
    };
    shot_counts& c = targets[static_cast<std::size_t>(i)];
    c.dist = count_rows(edit_dist, n_dist, either_end);
    c.difh = count_rows(edit_difh, n_difh, either_end);
    c.dir1 = count_rows(edit_dir1, n_dir1, to);
    c.dir2 = count_rows(edit_dir2, n_dir2, to);
    for (int k = 0; k < n_dist; ++k)
      if (edit_dist[k].sel > 0) c.dist_from_station += from_station(edit_dist[k]);
  }

  if (pfeedback->decision("Do you want a file report on number of shots?", "Check Info")) {
    report_file file(std::fopen(report_path("project.chk").c_str(), "w"));
    if (!file) {
      tell("check_edit: Cannot open chk file");
    } else {
      listing_printf(file.get(), "\nChecking Edits for %s\n\n", name);
      listing_printf(file.get(), "Stations\n");
      report_rows(file.get(), edit_sta, stations);
      listing_printf(file.get(), "\nTargets\n");
      report_rows(file.get(), edit_tar, targets);
    }
  }

  // With 4 selected targets of which 3 have a distance from a selected station, reached is 3 and
  // the method ends silently. With all 4 reached it goes on only if some selected station or
  // target is not known.
  int reached = 0;
  for (int i = 0; i < n_tar; ++i)
    reached += edit_tar[i].sel > 0 && targets[static_cast<std::size_t>(i)].dist_from_station > 0;
  if (reached != nsel_tar || (nsel_sta == nknown_sta && nsel_tar == nknown_tar)) return;
  tell("check_edit: some approximate values are missing");
  if (pfeedback->decision("Do you want to skip the computatation of approximate values?",
                          "Check Info"))
    return;
  if (edit_app(nsel_sta, nknown_sta, nsel_tar, nknown_tar) != 0)
    tell("check_edit: edit_app_three failed");
}
