// Exports of the inverse: the cofactors of the connection points for the
// connection file, and "interplus.cov" for the intersection program.

#include <algorithm>
#include <fstream>
#include <new>
#include <vector>

#include "input/text_lines.h"
#include "listing/engine_text.h"
#include "project/listing.h"
#include "vorn/interplus_stations.h"
#include "vorn/precision.h"
#include "vorn/solution.h"

// Turns the inverted normal matrix into two exports, both read through cofactors() and therefore
// usable only after the inversion. One is the in-memory pair lcon and Qcon, filled when inversion
// runs with conmode 1 or 3; the other is a text file, written only for a three-dimensional run
// with inverted set. For the first, marked rows are matched to engine points, points without a
// full run of unknowns are dropped, and nexport shrinks to what remains. For the second, a list of
// station names is reduced to stations whose position and orientation are all unknown.
void solution::writeQcon() {
  if (!lcon || !Qcon) return;  // no connection tables were made
  if (nimport > 0) {
    const long order = static_cast<long>(dim) * nimport;
    std::fill(lcon, lcon + nimport, 0);
    std::fill(Qcon, Qcon + order * (order + 1) / 2, 0.0);
  }

  // Marked rows, targets first, each matched with its first engine point.
  std::vector<int> chosen;
  // The range first to last keeps a target from matching a station of the same name. A row without
  // a match is passed over silently, and once nexport points are chosen further rows are ignored.
  auto choose = [&](int sel, int iprimary, const char* row_name, int first, int last) {
    if (sel <= 0 || iprimary != 1 || static_cast<int>(chosen.size()) >= nexport) return;
    for (int p = first; p < last; ++p) {
      if (!same_name(pts[p].name, row_name)) continue;
      chosen.push_back(p);
      return;
    }
  };
  for (int t = 0; t < pproject->n_tar; ++t) {
    const edit_tar& row = pproject->edit_tar[t];
    choose(row.sel, row.iprimary, row.name, nsta, npt);
  }
  for (int s = 0; s < pproject->n_sta; ++s) {
    const edit_sta& row = pproject->edit_sta[s];
    choose(row.sel, row.iprimary, row.name, 0, nsta);
  }
  nexport = std::min(nexport, static_cast<int>(chosen.size()));

  // A point is exported with all its coordinates, as consecutive unknowns.
  const int axis = dim == 1 ? 2 : 0;
  std::vector<int> base;
  for (int p : chosen) {
    const int* n0 = pts[p].n0;
    const int v = n0[axis];
    // Qcon is later addressed as first unknown plus offset, so a point qualifies only if its
    // unknowns follow each other, such as 12, 13, 14.
    if (v != -1 && (dim < 2 || n0[1] == v + 1) && (dim < 3 || n0[2] == v + 2)) {
      base.push_back(v);
      continue;
    }
    const std::string line = format_text("writeQcon: %s cannot be exported", pts[p].name);
    if (feedback) feedback->feedback(line.c_str());
    listing_printf(listing, "%s\n", line.c_str());
  }
  const int kept = static_cast<int>(base.size());
  if (kept != nexport) {
    const std::string line = format_text("writeQcon: had %d exports (vs %d wanted)", kept, nexport);
    if (feedback) feedback->feedback(line.c_str());
    listing_printf(listing, "%s\n", line.c_str());
    nexport = kept;
  }

  const cofactor_matrix q = cofactors();
  std::copy(base.begin(), base.end(), lcon);
  const int rows = dim * kept;
  // With dim 3, row 4 belongs to the second chosen point and is its middle coordinate, base[1] +
  // 1.
  auto unknown = [&](int row) { return base[static_cast<std::size_t>(row / dim)] + row % dim; };
  // Only the lower triangle is stored, row by row: row 2, column 1 lands at 2 * 3 / 2 + 1 = 4.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c <= r; ++c)
      Qcon[static_cast<long>(r) * (r + 1) / 2 + c] = q(unknown(r), unknown(c));
  exported = kept > 0;
}

void solution::export_for_interplus() {
  if (dim != 3 || !inverted) return;
  std::ifstream stations(pproject->report_path("interplus.sta"));
  if (stations) input_for_interplus(stations);
}

void solution::input_for_interplus(std::istream& stations) {
  std::vector<int> selected;  // engine stations, in engine order
  try {
    // Flags per station merge names listed twice and bring the selection into engine order,
    // whatever the order of the input.
    std::vector<bool> marked(static_cast<std::size_t>(nsta), false);
    for (const std::string& station : read_interplus_stations(stations)) {
      int p = 0;
      while (p < nsta && trimmed(pts[p].name) != station) ++p;
      if (p == nsta) continue;
      const engine_point& point = pts[p];
      bool all_unknown = true;
      // One fixed coordinate or orientation angle is enough to leave the station out, because it
      // has no cofactors for that value.
      for (int k = 0; k < 3; ++k) all_unknown = all_unknown && point.n0[k] >= 0 && point.n1[k] >= 0;
      if (all_unknown) marked[static_cast<std::size_t>(p)] = true;
    }
    for (int p = 0; p < nsta; ++p)
      if (marked[static_cast<std::size_t>(p)]) selected.push_back(p);
  } catch (const std::bad_alloc&) {
    listing_printf(listing, "\ninput_for_interplus: cannot allocate\n");
    return;
  }
  if (selected.size() < 2) {
    listing_printf(listing, "\ninput_for_interplus: need at least 2 stations\n");
    return;
  }
  // The output is opened only after the checks, so a run with too few stations leaves an existing
  // file untouched.
  std::ofstream out(pproject->report_path("interplus.cov"));
  if (!out) {
    listing_printf(listing, "\ninput_for_interplus: cannot open interplus.cov\n");
    return;
  }

  out << format_text("%d stations taken from %s\n", static_cast<int>(selected.size()), name);
  std::vector<int> unknowns;  // coordinates of every station, then rotations
  for (int p : selected) {
    const engine_point& point = pts[p];
    out << format_text("%s %15.6lf%15.6lf%15.6lf\n", point.name, point.xpt[0], point.xpt[1],
                       point.xpt[2]);
    out << format_text("%8s %15.6lf%15.6lf%15.6lf\n", "", point.xex[0], point.xex[1], point.xex[2]);
    for (int k = 0; k < 3; ++k) unknowns.push_back(point.n0[k]);
  }
  // Values in n1 count from the end of the coordinates, hence the shift by ncoord.
  for (int p : selected)
    for (int k = 0; k < 3; ++k) unknowns.push_back(ncoord + pts[p].n1[k]);
  const cofactor_matrix q = cofactors();
  // The full square is written, both halves included: two stations give 12 unknowns and 144 lines.
  for (int row : unknowns)
    for (int col : unknowns) out << format_text("%5d %5d %22.15lf\n", row, col, q(row, col));
  // Flushing first lets a failed write of buffered text show up in the stream state tested next.
  out.flush();
  if (!out) listing_printf(listing, "\ninput_for_interplus: cannot write interplus.cov\n");
}
