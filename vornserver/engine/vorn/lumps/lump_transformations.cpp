// Lump transformations after a run whose lumped points were adjusted once per
// epoch: each lump's epochs are compared with a reference epoch by similarity
// transformations, and the copies can be moved into the reference frame.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "listing/engine_text.h"
#include "project/heap.h"
#include "project/listing.h"
#include "project/rotation.h"
#include "vorn/simili.h"
#include "vorn/vorn.h"

namespace {

// Both marks are negative, so they cannot be mistaken for an index into points.
constexpr int no_copy = -1;
constexpr int marked = -2;  // observed at the epoch, copy not found yet

// The point table of one lump: per point its project index (station index, or
// n_sta + target index), then per epoch column 1..o its engine copy or no_copy.
struct lump_table {
  std::vector<std::vector<int>> rows;
  std::vector<int> usable;  // per column: the points with a copy when at least 3, else -1

  // Slot 0 of usable stays unused, so that column c is found at usable[c] as in the rows.
  int columns() const { return static_cast<int>(usable.size()) - 1; }
};

// The coordinates are copied, so a list keeps the values from before any later move of the engine
// point. The last byte of the name is set to zero because the memcpy may bring no terminator
// along. All coordinates get the same sigma.
simili_point list_point(const engine_point& point) {
  simili_point p{};
  std::memcpy(p.name, point.name, std::min(sizeof p.name, sizeof point.name));
  p.name[sizeof p.name - 1] = '\0';
  for (int k = 0; k < 3; ++k) {
    p.x[k] = point.xpt[k];
    p.sigma[k] = 0.001;
  }
  return p;
}

const simili_point* find_point(const std::vector<simili_point>& list, const char* name) {
  for (const simili_point& p : list)
    if (std::strncmp(p.name, name, sizeof p.name) == 0) return &p;
  return nullptr;
}

// R^T (x - t) / s of transformation k.
void to_reference(const engine_lump& lump, int k, const double R[3][3], const double x[3],
                  double y[3]) {
  // Inverse of x = s R y + t. R is indexed by [row][c], which applies its transpose, the inverse
  // of a rotation. With s = 2, t = (1, 0, 0) and no rotation, x = (7, 0, 0) gives y = (3, 0, 0).
  // The scale must not be zero.
  const double d[3] = {x[0] - lump.tx[k], x[1] - lump.ty[k], x[2] - lump.tz[k]};
  for (int c = 0; c < 3; ++c)
    y[c] = (R[0][c] * d[0] + R[1][c] * d[1] + R[2][c] * d[2]) / lump.scale[k];
}

// What the a-priori lump row asks of one comparison.
struct comparison_options {
  bool estimate_rotations = true;
  bool scale_held = false;
  double scale = 1.0;
};

}  // namespace

// Builds R from the stored angles of transformation k, so those must be written before the call.
void vorn::backtrans(int lump, int k, double R[3][3]) const {
  const engine_lump& l = lumps[lump];
  rotation_matrix(l.rx[k], l.ry[k], l.rz[k], R);
}

// Overwrites the point's coordinates with their image in the reference frame. A second call for
// the same point would transform it again.
void vorn::backsol(int lump, int k, const double R[3][3], int point) {
  double moved[3];
  to_reference(lumps[lump], k, R, points[point].xpt, moved);
  std::copy(moved, moved + 3, points[point].xpt);
}

namespace {

// The work on one lump, steps that need the engine and the lump's tables.
class lump_work {
public:
  lump_work(vorn& engine, int lump, const std::vector<int>& epochs, lump_table& table)
      : e_(engine), l_(lump), lump_(engine.lumps[lump]), epochs_(epochs), table_(table) {}

  void run(int move);

private:
  const char* row_name(const std::vector<int>& row) const {
    return row[0] < e_.n_sta ? e_.edit_sta[row[0]].name : e_.edit_tar[row[0] - e_.n_sta].name;
  }
  bool fill_table();
  int reference_column() const;
  comparison_options options_for(int epoch);
  void compare(int column, int move);
  // Runs one similarity transformation of the reference list onto `epoch_list`;
  // true when it gave `out`.
  bool transform(std::vector<simili_point>& epoch_list, const comparison_options& options,
                 double out[7]);
  void list_lump() const;
  void average_copies() const;

  vorn& e_;
  // Index into lumps from 0; the engine points of this lump carry l_ + 1.
  int l_;
  engine_lump& lump_;
  const std::vector<int>& epochs_;
  lump_table& table_;
  int reference_ = 0;  // column E
  // Starts with the points of the reference epoch and grows as comparisons bring in further ones,
  // so the order of the columns affects the result.
  std::vector<simili_point> reference_list_;
  std::vector<int> moved_columns_;
  // Number of successful comparisons, and so also the next free slot in the lump's arrays.
  int made_ = 0;
};

// Builds the rows in three passes: collect the lump's selected project points, mark the epochs at
// which each was observed, then replace the marks by engine point indices. False means that the
// points and their copies could not be matched, and run() then leaves the lump as it was set up.
bool lump_work::fill_table() {
  const int o = static_cast<int>(epochs_.size());
  table_.rows.clear();
  auto add_rows = [&](bool stations) {
    const int count = stations ? e_.n_sta : e_.n_tar;
    for (int i = 0; i < count; ++i) {
      const int sel = stations ? e_.edit_sta[i].sel : e_.edit_tar[i].sel;
      const int ilump = stations ? e_.edit_sta[i].ilump : e_.edit_tar[i].ilump;
      if (sel <= 0 || ilump != lump_.id) continue;
      std::vector<int>& row = table_.rows.emplace_back(static_cast<std::size_t>(o) + 1, no_copy);
      row[0] = stations ? i : e_.n_sta + i;
      const char* name = row_name(row);
      for (int d = 0; d < e_.ndir1; ++d) {
        const engine_observation& obs = e_.dir1[d];
        // A station counts as observed when directions start from it, a target when they end at
        // it. Epoch 0 and below have no column.
        if (obs.epoch <= 0 || !same_name((stations ? obs.from : obs.to)->name, name)) continue;
        for (int c = 0; c < o; ++c)
          if (epochs_[c] == obs.epoch) row[c + 1] = marked;
      }
    }
  };
  add_rows(true);
  add_rows(false);

  // The copies of a point follow each other in the order of its epochs.
  for (std::vector<int>& row : table_.rows) {
    const bool station = row[0] < e_.n_sta;
    const int first = station ? 0 : e_.nsta, end = station ? e_.nsta : e_.npt;
    const char* name = row_name(row);
    bool found = false;
    // Copies are dealt out to the marked columns from left to right. With columns 1, 3 and 4
    // marked and copies at points 10, 11 and 12, column 1 gets 10, column 3 gets 11 and column 4
    // gets 12. If only 10 and 11 exist, column 4 ends as no_copy.
    int last = 0;
    for (int p = first; p < end; ++p) {
      if (!same_name(e_.points[p].name, name)) continue;
      found = true;
      for (int c = last + 1; c <= o; ++c) {
        if (row[c] != marked) continue;
        row[c] = p;
        last = c;
        break;
      }
    }
    if (!found) return false;
    // An epoch without its copy has nothing to compare.
    std::replace(row.begin() + 1, row.end(), marked, no_copy);
  }

  if (e_.debug) {
    listing_printf(e_.listing, "\nlump %d has %d points\n", lump_.id,
                   static_cast<int>(table_.rows.size()));
    for (const std::vector<int>& row : table_.rows) {
      listing_printf(e_.listing, "%s   ", row_name(row));
      for (int c = 1; c <= o; ++c) listing_printf(e_.listing, "%3d  ", row[c]);
      listing_printf(e_.listing, "\n");
    }
  }

  // Every engine point that carries this lump's number must appear in the table exactly once by
  // count. A surplus copy that found no marked column makes the totals differ and stops the work
  // on this lump.
  int members = 0, copies = 0;
  for (int p = 0; p < e_.npt; ++p) members += e_.points[p].lump == l_ + 1;
  for (const std::vector<int>& row : table_.rows)
    copies += static_cast<int>(
        std::count_if(row.begin() + 1, row.end(), [](int c) { return c != no_copy; }));
  if (copies != members) {
    if (e_.pfeedback) e_.pfeedback->feedback("usesimili: pb with ntot");
    return false;
  }

  // Columns with fewer than 3 copies keep -1, which bars them both as reference and from
  // comparison.
  table_.usable.assign(static_cast<std::size_t>(o) + 1, -1);
  for (int c = 1; c <= o; ++c) {
    int with_copy = 0;
    for (const std::vector<int>& row : table_.rows) with_copy += row[c] != no_copy;
    if (with_copy >= 3) table_.usable[c] = with_copy;
  }
  return true;
}

// The epoch asked for in the project's lump row comes first, if its column is usable, then the
// first column, then the one with the most copies. The result 0 means that no column will do.
int lump_work::reference_column() const {
  const project& run = *e_.pproject;
  const auto usable = [&](int c) { return c >= 1 && table_.usable[c] > 0; };
  for (int r = 0; r < run.n_lump && run.edit_lump; ++r) {
    const edit_lump& row = run.edit_lump[r];
    if (row.id != lump_.id || row.refepoch <= 0) continue;
    const auto at = std::find(epochs_.begin(), epochs_.end(), row.refepoch);
    if (at == epochs_.end()) continue;
    const int c = static_cast<int>(at - epochs_.begin()) + 1;
    if (usable(c)) return c;
    // The first row that names a known epoch decides; later rows of the same lump are not tried.
    break;
  }
  if (usable(1)) return 1;
  const int most = *std::max_element(table_.usable.begin(), table_.usable.end());
  // Each hit overwrites the one before, so a tie goes to the last column. Usable counts -1, 4, 5,
  // 5 for columns 1 to 4 give column 4.
  int reference = 0;
  for (int c = 2; c <= table_.columns(); ++c)
    if (usable(c) && table_.usable[c] == most) reference = c;
  return reference;
}

// Besides returning the options it copies the row's flag into the engine lump. Without a row the
// defaults apply: rotations and scale are both estimated.
comparison_options lump_work::options_for(int epoch) {
  comparison_options options;
  const project& run = *e_.pproject;
  const edit_lump* row = nullptr;
  for (int r = 0; r < run.n_lump && run.edit_lump && !row; ++r)
    if (run.edit_lump[r].id == lump_.id) row = &run.edit_lump[r];
  if (!row) return options;
  lump_.flag = row->flag;
  options.estimate_rotations = row->flag != 1;
  // Flag 2 holds the scale at the default 1.0, whatever scale the row contains.
  if (row->flag == 2) {
    options.scale_held = true;
  } else if (row->refepoch == lump_.refepoch && row->epochs && row->epoch_status && row->scale) {
    for (int k = 0; k < row->n; ++k) {
      if (row->epochs[k] != epoch || row->epoch_status[k] != 4) continue;
      options.scale_held = row->scale[k] != 0.0;  // a scale of 0 stands for none
      options.scale = row->scale[k];
      break;
    }
  }
  return options;
}

// Fits the reference list onto the points of one epoch, stores the seven parameters, lists the
// residuals and extends the reference list. With move equal to 1 it also brings the epoch's copies
// into the reference frame.
void lump_work::compare(int column, int move) {
  const int epoch = epochs_[column - 1];
  std::vector<simili_point> epoch_list;
  for (const std::vector<int>& row : table_.rows)
    if (row[column] != no_copy) epoch_list.push_back(list_point(e_.points[row[column]]));
  if (e_.debug)
    listing_printf(e_.listing, "epoch %d (%d) versus %d (%d)\n", epoch,
                   static_cast<int>(epoch_list.size()), lump_.refepoch,
                   static_cast<int>(reference_list_.size()));

  const comparison_options options = options_for(epoch);
  double out[7];
  // A failed transformation leaves made_ unchanged, so the next epoch takes the same slot and the
  // arrays stay without gaps. Its copies are not moved either.
  if (!transform(epoch_list, options, out)) return;

  const int k = made_;
  lump_.epochs[k] = epoch;
  double* const values[7] = {lump_.tx, lump_.ty, lump_.tz,   lump_.rx,
                             lump_.ry, lump_.rz, lump_.scale};
  for (int m = 0; m < 7; ++m) values[m][k] = out[m];
  double R[3][3];
  // Reads the angles just stored in slot k, so the loop above has to run first.
  e_.backtrans(l_, k, R);
  listing_printf(e_.listing, "Between epochs %d and %d\n", epoch, lump_.refepoch);
  for (const simili_point& reference : reference_list_) {
    const simili_point* seen = find_point(epoch_list, reference.name);
    if (!seen) continue;
    double d[3];
    for (int c = 0; c < 3; ++c) {
      const double image =
          R[c][0] * reference.x[0] + R[c][1] * reference.x[1] + R[c][2] * reference.x[2];
      // Residual in the epoch's frame: observed minus s R x + t. With s = 1, no rotation, t = 5
      // and a reference coordinate of 10, an observed 15.002 leaves 0.002.
      d[c] = seen->x[c] - (lump_.scale[k] * image + out[c]);
    }
    listing_printf(e_.listing, "%s  %20.6lf%16.6lf%16.6lf\n", reference.name, d[0], d[1], d[2]);
  }
  // A point first seen at this epoch joins the reference for the epochs to come.
  for (const simili_point& seen : epoch_list) {
    if (find_point(reference_list_, seen.name)) continue;
    simili_point joined = seen;
    // R and slot k describe reference to epoch, so the new point has to go through the inverse
    // before it can stand beside the others.
    to_reference(lump_, k, R, seen.x, joined.x);
    reference_list_.push_back(joined);
    if (e_.debug) {
      listing_printf(e_.listing, "One additional point at reference epoch\n");
      listing_printf(e_.listing, "%s %15.6lf%15.6lf%15.6lf\n", joined.name, joined.x[0],
                     joined.x[1], joined.x[2]);
    }
  }
  // The column is remembered so that average_copies() knows which copies now share the reference
  // frame.
  if (move == 1) {
    for (const std::vector<int>& row : table_.rows)
      if (row[column] != no_copy) e_.backsol(l_, k, R, row[column]);
    moved_columns_.push_back(column);
  }
  ++made_;
}

bool lump_work::transform(std::vector<simili_point>& epoch_list, const comparison_options& options,
                          double out[7]) {
  const std::string report = e_.pproject->report_path("simili.out");
  const int nref = static_cast<int>(reference_list_.size());
  const int nepoch = static_cast<int>(epoch_list.size());
  // The two constructors differ by the scale argument: passing it holds the scale at that value,
  // leaving it out lets it be estimated.
  std::unique_ptr<simili> transformation =
      options.scale_held
          ? std::make_unique<simili>(nref, reference_list_.data(), nepoch, epoch_list.data(), out,
                                     options.estimate_rotations, options.scale, report)
          : std::make_unique<simili>(nref, reference_list_.data(), nepoch, epoch_list.data(), out,
                                     options.estimate_rotations, report);
  const int started = transformation->startsimili();
  if (e_.debug) listing_printf(e_.listing, "usesimili: startsimili returns %d\n", started);
  // runsimili() is reached only after a start that returned 0; either failure makes compare() skip
  // the epoch.
  if (started != 0) return false;
  const int ran = transformation->runsimili();
  if (e_.debug) listing_printf(e_.listing, "usesimili: runsimili returns %d\n", ran);
  return ran == 0;
}

void lump_work::list_lump() const {
  std::FILE* listing = e_.listing;
  listing_printf(listing, "\nLump %d observed at %d epochs is made of:\n", lump_.id, lump_.nep);
  for (const std::vector<int>& row : table_.rows)
    listing_printf(listing, "     %s\n", row_name(row));
  // nep counts the reference epoch too, so there is one transformation fewer than epochs.
  for (int k = 0; k < lump_.nep - 1; ++k) {
    listing_printf(listing, "\nEpoch %d versus %d\n", lump_.epochs[k], lump_.refepoch);
    listing_printf(listing, "translation%19.6lf%16.6lf%16.6lf\n", lump_.tx[k], lump_.ty[k],
                   lump_.tz[k]);
    listing_printf(listing, "rotation     %17.6lf %15.6lf %15.6lf\n", lump_.rx[k], lump_.ry[k],
                   lump_.rz[k]);
    listing_printf(listing, "scale        %17.6lf\n", lump_.scale[k]);
  }
}

// Every copy of a point takes the mean of the copies that are in the reference
// frame: the reference copy and the moved ones. Copies of epochs that were not
// compared are still in their own frame and would pull the mean away.
void lump_work::average_copies() const {
  // Say the reference copy is at 10.000, a moved one at 10.002 and one not compared at 55. The
  // mean of the first two is 10.001, and all three copies receive it.
  std::vector<int> framed = moved_columns_;
  if (reference_ > 0) framed.push_back(reference_);
  for (const std::vector<int>& row : table_.rows) {
    double mean[3] = {0.0, 0.0, 0.0};
    int count = 0;
    for (int c : framed) {
      const int p = row[c];
      if (p == no_copy) continue;
      for (int k = 0; k < 3; ++k) mean[k] += e_.points[p].xpt[k];
      ++count;
    }
    // A point seen only at epochs that were not compared has no mean and keeps its coordinates.
    if (count == 0) continue;
    for (int c = 1; c < static_cast<int>(row.size()); ++c) {
      const int p = row[c];
      if (p == no_copy) continue;
      for (int k = 0; k < 3; ++k) e_.points[p].xpt[k] = mean[k] / count;
    }
  }
}

void lump_work::run(int move) {
  if (!fill_table()) return;
  reference_ = reference_column();
  if (reference_ > 0) {
    for (const std::vector<int>& row : table_.rows) {
      const int p = row[reference_];
      if (p != no_copy) reference_list_.push_back(list_point(e_.points[p]));
    }
    if (e_.debug) {
      listing_printf(e_.listing, "at reference epoch\n");
      for (const simili_point& p : reference_list_)
        listing_printf(e_.listing, "%s %15.6lf%15.6lf%15.6lf\n", p.name, p.x[0], p.x[1], p.x[2]);
    }
    // Must be set before the comparisons, because options_for() checks the project row against it
    // and the listing prints it.
    lump_.refepoch = epochs_[reference_ - 1];
    listing_printf(e_.listing, "\n");
    for (int c = 1; c <= table_.columns(); ++c)
      if (c != reference_ && table_.usable[c] > 0) compare(c, move);
  }
  // Replaces the provisional 1 by the number of epochs actually linked. Without a usable reference
  // this is still 1, and averaging then changes nothing.
  lump_.nep = made_ + 1;
  list_lump();
  if (move == 1) average_copies();
}

}  // namespace

// Rebuilds the lumps from the project tables and runs the comparisons for each. Returns 0 when
// done, also if single lumps were skipped, -1 if the work lists cannot be reserved, -2 if memory
// runs out during the comparisons and -3 if the lump arrays fail.
int vorn::usesimili(int move) {
  std::vector<int> ids, epochs;
  try {
    // Reserving the largest possible size here means the insertions further down cannot
    // reallocate, so they need no handler of their own.
    ids.reserve(static_cast<std::size_t>(std::max(n_sta + n_tar, 0)));
    epochs.reserve(static_cast<std::size_t>(std::max(n_dir1, 0)));
  } catch (const std::bad_alloc&) {
    if (pfeedback) pfeedback->feedback("usesimili: Could not allocate itimetable");
    return -1;
  }
  release_lumps();

  // Lump numbers in order of first appearance; every engine point of a lumped
  // point's name (its epoch copies) carries the lump's position + 1.
  auto number_points = [&](const char* name, int ilump, int first, int end) {
    // If identifiers 7 and 3 appear in that order, points of 7 get number 1 and points of 3 get
    // number 2, which is lumps[1].
    auto at = std::find(ids.begin(), ids.end(), ilump);
    if (at == ids.end()) at = ids.insert(ids.end(), ilump);
    const int number = static_cast<int>(at - ids.begin()) + 1;
    for (int p = first; p < end; ++p)
      if (same_name(points[p].name, name)) points[p].lump = number;
  };
  for (int i = 0; i < n_sta; ++i)
    if (edit_sta[i].sel > 0 && edit_sta[i].ilump != 0)
      number_points(edit_sta[i].name, edit_sta[i].ilump, 0, nsta);
  for (int i = 0; i < n_tar; ++i)
    if (edit_tar[i].sel > 0 && edit_tar[i].ilump != 0)
      number_points(edit_tar[i].name, edit_tar[i].ilump, nsta, npt);

  // Each epoch is taken once, in order of first appearance among the selected directions. This
  // order becomes the column order for every lump.
  for (int i = 0; i < n_dir1; ++i) {
    const int epoch = edit_dir1[i].epoch;
    if (edit_dir1[i].sel > 0 && epoch != 0 &&
        std::find(epochs.begin(), epochs.end(), epoch) == epochs.end())
      epochs.push_back(epoch);
  }

  // One epoch serves as reference, so at most this many comparisons can succeed and the arrays
  // cannot be overrun.
  const int transformations = static_cast<int>(epochs.size()) - 1;
  nlump = static_cast<int>(ids.size());
  lumps = heap_alloc<engine_lump>(nlump);
  // With no lumps, a null result from the allocation is not a failure.
  bool made = nlump == 0 || lumps;
  for (int l = 0; l < nlump && made; ++l) {
    engine_lump& lump = lumps[l];
    lump.id = ids[l];
    lump.nep = 1;
    if (transformations < 1) continue;
    lump.epochs = heap_alloc<int>(transformations);
    lump.iunk = heap_alloc<int>(transformations);
    made = lump.epochs && lump.iunk;
    for (double** list : {&lump.tx, &lump.ty, &lump.tz, &lump.rx, &lump.ry, &lump.rz, &lump.scale})
      made = (*list = heap_alloc<double>(transformations)) && made;
  }
  if (!made) {
    if (pfeedback) pfeedback->feedback("usesimili: Could not allocate lumps");
    listing_printf(listing, "usesimili: Could not allocate lumps\n");
    release_lumps();
    return -3;
  }

  try {
    // One table serves all lumps in turn; fill_table() clears the rows and resets the counts.
    lump_table table;
    for (int l = 0; l < nlump; ++l) lump_work(*this, l, epochs, table).run(move);
  } catch (const std::bad_alloc&) {
    if (pfeedback) pfeedback->feedback("usesimili: Could not allocate tab");
    release_lumps();
    return -2;
  }
  return 0;
}
