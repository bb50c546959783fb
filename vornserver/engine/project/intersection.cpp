/*
 * Finds the coordinates of one target from sightings taken at stations whose position and rotation
 * are known. do_inter collects the matching rows into an intersection object, which derives a
 * rough point from one tracker or two theodolites and then refines X by repeated weighted least
 * squares. Trackers must be added first, since a row's kind is later read off its position against
 * ntrack. norm_ and t_ are rebuilt in each iteration, and norm_ from the last one feeds the
 * printed accuracy. The target row in the project changes only when the whole run succeeds.
 */
#include "intersection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "project/listing.h"
#include "project/packed.h"
#include "project/project.h"
#include "project/rotation.h"

// A negative n becomes 0, so that add then drops all rows. reserved_ stays false when the file
// cannot be opened or the reservation throws bad_alloc.
intersection::intersection(const std::string& report, int n) : n_(std::max(n, 0)) {
  file_.reset(std::fopen(report.c_str(), "w"));
  if (!file_) return;
  try {
    sta_obs_rows.reserve(static_cast<std::size_t>(n_));
    reserved_ = true;
  } catch (const std::bad_alloc&) {
  }
}

void intersection::add(const sta_obs& row, bool tracker) {
  // Rows past n_ are dropped without a message; ntrack and ntheo count stored rows, and push_back
  // stays within the reserved room.
  if (static_cast<int>(sta_obs_rows.size()) >= n_) return;
  sta_obs_rows.push_back(row);
  ++(tracker ? ntrack : ntheo);
}

int intersection::runinter() {
  listing_printf(file_.get(), "\nSimple intersection\n\n");
  if (const int code = inter_approx()) return code;
  if (too_close()) return 2;
  int counter = 1;
  double correction = 1.0;
  // correction starts at 1.0 so that the first pass runs; there are at most 19 passes, for counter
  // 1 to 19.
  while (counter < 20 && correction > 1e-7) {
    if (!iterate(counter, correction)) {
      listing_printf(file_.get(), "iterate: No regular solution of the normal equations\n");
      return 4;
    }
    ++counter;
  }
  if (correction > 1e-7) return 5;
  // A NaN correction fails the comparison with 1e-7 and ends the loop as if it had converged, so X
  // itself is tested before it is listed.
  if (!std::all_of(X, X + 3, [](double x) { return std::isfinite(x); })) return 4;
  print_solution();
  return 0;
}

// Unit vector of a sighting in the project frame.
static void ray(const sta_obs& row, double w[3]) {
  double m[3][3];
  rotation_matrix(row.rot[0], row.rot[1], row.rot[2], m);
  const sighting& s = row.seen;
  const double u[3] = {std::cos(s.hz) * std::cos(s.v), std::sin(s.hz) * std::cos(s.v),
                       std::sin(s.v)};
  for (int k = 0; k < 3; ++k) w[k] = m[k][0] * u[0] + m[k][1] * u[1] + m[k][2] * u[2];
}

int intersection::inter_approx() {
  std::FILE* file = file_.get();
  // One tracker is enough because it brings a distance; without one, rows 0 and 1 are both
  // theodolites once ntheo is at least 2.
  if (ntrack == 0 && ntheo < 2) {
    listing_printf(file, "Could not compute approx:\n");
    listing_printf(file, "only %d tracker and %d theodolite\n", ntrack, ntheo);
    return 1;
  }
  if (ntrack >= 1) {
    const sta_obs& row = sta_obs_rows[0];
    listing_printf(file, "Using tracker %s\n", row.name.c_str());
    double w[3];
    ray(row, w);
    for (int k = 0; k < 3; ++k) X[k] = row.S[k] + row.seen.d * w[k];
  } else {
    // The least-squares point of two rays: X - lambda_k w_k = S_k, unknowns
    // X1..X3 and the two ray lengths.
    listing_printf(file, "Using theos %s and %s\n", sta_obs_rows[0].name.c_str(),
                   sta_obs_rows[1].name.c_str());
    double norm[15] = {}, t[5] = {}, solution[5];
    for (int r = 0; r < 2; ++r) {
      double w[3];
      ray(sta_obs_rows[r], w);
      for (int j = 0; j < 3; ++j) {
        // Column j is the coordinate and column 3 + r the length of ray r, so r = 1, j = 2 fills
        // columns 2 and 4. The two rays give six equations for five unknowns.
        const int index[2] = {j, 3 + r};
        const double row[3] = {sta_obs_rows[r].S[j], 1.0, -w[j]};
        add_observation(2, index, row, norm, t);
      }
    }
    if (!solve_normal(norm, t, 5, solution)) {
      listing_printf(file, "Could not intersect the rays of %s and %s\n",
                     sta_obs_rows[0].name.c_str(), sta_obs_rows[1].name.c_str());
      return 4;
    }
    std::copy(solution, solution + 3, X);
  }
  listing_printf(file, "approx for %s %15.6lf%15.6lf%15.6lf\n", name.c_str(), X[0], X[1], X[2]);
  return 0;
}

bool intersection::too_close() {
  for (const sta_obs& row : sta_obs_rows) {
    double m[3][3];
    rotation_matrix(row.rot[0], row.rot[1], row.rot[2], m);
    // Written so that a non-finite distance counts as too close as well.
    if (!(view_of(m, row.S, X).h >= 1e-7)) {
      listing_printf(file_.get(), "%s is too close from station %s\n", name.c_str(),
                     row.name.c_str());
      return true;
    }
  }
  return false;
}

bool intersection::iterate(int counter, double& correction) {
  listing_printf(file_.get(), "\nIteration %d\n", counter);
  std::fill(std::begin(norm_), std::end(norm_), 0.0);
  std::fill(std::begin(t_), std::end(t_), 0.0);
  static const int index[3] = {0, 1, 2};
  for (std::size_t r = 0; r < sta_obs_rows.size(); ++r) {
    const sta_obs& row = sta_obs_rows[r];
    sight_equation equations[3];
    const bool tracker = static_cast<int>(r) < ntrack;
    const int count = sight_equations(row.rot, row.S, X, row.seen, tracker, equations);
    for (int e = 0; e < count; ++e) {
      const sight_equation& eq = equations[e];
      // A sighting depends on the difference between target and station, so moving the target acts
      // like moving the station the opposite way; hence the minus signs.
      const double coefficients[3] = {-eq.station[0], -eq.station[1], -eq.station[2]};
      add_weighted(3, index, eq.w, coefficients, eq.sigma, norm_, t_);
    }
  }
  double c[3];
  if (!solve_normal(norm_, t_, 3, c)) return false;
  for (int k = 0; k < 3; ++k) X[k] += c[k];
  correction = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
  listing_printf(file_.get(), "%15.8lf%15.8lf%15.8lf    %15.8lf\n", c[0], c[1], c[2], correction);
  return true;
}

void intersection::print_solution() {
  std::FILE* file = file_.get();
  listing_printf(file, "\nSolution for %s %15.6lf%15.6lf%15.6lf\n", name.c_str(), X[0], X[1], X[2]);
  print_sigmas(file, norm_, 0, 1e-22);
  // packed_index swaps its arguments when needed, so Q comes out symmetric: Q[0][1] and Q[1][0]
  // both read norm_[1].
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Q[i][j] = norm_[packed_index(i, j)];
  print_ellipse(file, norm_);
  listing_printf(file, "\nResiduals (gons-gons-length unit)\n");
  for (std::size_t r = 0; r < sta_obs_rows.size(); ++r) {
    const sta_obs& row = sta_obs_rows[r];
    double m[3][3];
    rotation_matrix(row.rot[0], row.rot[1], row.rot[2], m);
    print_residuals(file, row.name, view_of(m, row.S, X), row.seen, static_cast<int>(r) < ntrack);
  }
}

int project::do_inter(int target, int trackers, int theodolites) {
  if (target < 0 || target >= n_tar) {
    tell(format_text("do_inter: No target row %d", target));
    return -1;
  }
  intersection job(report_path("interplus.out"), trackers + theodolites);
  if (!job.ready()) {
    tell("do_inter: Could not allocate sta_obs");
    return -1;
  }
  struct edit_tar& row = edit_tar[target];
  job.name = row.name;
  // Trackers first, then theodolites; observation rows count whatever their sel.
  for (const bool tracker : {true, false}) {
    for (int i = 0; i < n_dir1; ++i) {
      const edit_mes& direction = edit_dir1[i];
      if (std::strcmp(direction.target, row.name) != 0) continue;
      for (int s = 0; s < n_sta; ++s) {
        const struct edit_sta& station = edit_sta[s];
        // A typ above 0 is a tracker and 0 a theodolite; a negative typ matches neither pass.
        if (station.sel != 1 || (tracker ? station.typ <= 0 : station.typ != 0) ||
            std::strcmp(station.name, direction.source) != 0)
          continue;
        sta_obs seen{station.name,
                     {station.X1, station.X2, station.X3},
                     {station.X1rot, station.X2rot, station.X3rot},
                     {}};
        if (read_sighting(*this, direction, false, tracker, seen.seen)) job.add(seen, tracker);
      }
    }
  }
  // Too few sightings is not an error: the result is 0, and the target row keeps its values and
  // its sel.
  if (job.ntrack < 1 && job.ntheo < 2) return 0;
  const int code = job.runinter();
  if (code != 0) {
    tell(format_text("do_inter: Error in runinter with code %d\n", code));
    return code;
  }
  row.X1 = job.X[0], row.X2 = job.X[1], row.X3 = job.X[2];
  // With sel 1 the target counts as known, so a later do_resect can use it.
  row.sel = 1;
  return 0;
}
