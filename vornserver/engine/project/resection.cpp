/*
 * Finds the position and rotation angles of one station from sightings to targets with known
 * coordinates. do_resect gathers the sightings, resect_approx makes a start from three targets,
 * and iterate improves all six unknowns by weighted least squares until the coordinates settle.
 * Instruments with distances get a spatial start, theodolites a plane one, and a start that breaks
 * down falls back to zeros. kind and the rows have to be set before runresect. The station row is
 * written only after success, with sel 1, which lets do_inter use the station in turn.
 */
#include "resection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <numbers>

#include "project/listing.h"
#include "project/project.h"
#include "project/rotation.h"

namespace {

constexpr double pi = std::numbers::pi;

// Calls `visit(direction, target)` for every selected direction of station row
// `station` whose target names a target row with sel 1 (the first such row).
template <class Visit>
void for_each_known_sighting(const project& run, int station, Visit visit) {
  const char* name = run.edit_sta[station].name;
  for (int i = 0; i < run.n_dir1; ++i) {
    const edit_mes& direction = run.edit_dir1[i];
    if (direction.sel <= 0 || std::strcmp(direction.source, name) != 0) continue;
    // Stopping at the first match keeps a target name that occurs twice from being visited as two
    // sightings.
    for (int j = 0; j < run.n_tar; ++j) {
      const struct edit_tar& target = run.edit_tar[j];
      if (target.sel == 1 && std::strcmp(target.name, direction.target) == 0) {
        visit(direction, target);
        break;
      }
    }
  }
}

bool all_finite(const double* values, int count) {
  return std::all_of(values, values + count, [](double x) { return std::isfinite(x); });
}

}  // namespace

int known_sightings(const project& run, int station) {
  int count = 0;
  // Applies the same filter as do_resect but does not read the sightings, so the count is an upper
  // limit for the rows do_resect will add.
  for_each_known_sighting(run, station,
                          [&count](const edit_mes&, const struct edit_tar&) { ++count; });
  return count;
}

resection::resection(const std::string& report, int rows) : n(std::max(rows, 0)) {
  file_.reset(std::fopen(report.c_str(), "w"));
  if (!file_) return;
  try {
    tar_obs_rows.reserve(static_cast<std::size_t>(n));
    reserved_ = true;
  } catch (const std::bad_alloc&) {
  }
}

void resection::add(const tar_obs& row) {
  if (static_cast<int>(tar_obs_rows.size()) < n) tar_obs_rows.push_back(row);
}

int resection::runresect() {
  resect_approx();
  if (too_close()) return 2;
  int counter = 1;
  double correction = 1.0;
  // At most 14 passes; the start value 1.0 lets the first one run.
  while (counter < 15 && correction > 0.001) {
    if (!iterate(counter, correction)) {
      listing_printf(file_.get(), "iterate: No regular solution of the normal equations\n");
      return 4;
    }
    ++counter;
  }
  if (correction > 0.001) return 5;
  if (!all_finite(X, 3) || !all_finite(rot, 3)) return 4;
  print_solution();
  return 0;
}

void resection::resect_approx() {
  // A method that gives up early, or a kind other than 1 and 2, leaves these zeros as the start.
  std::fill(X, X + 3, 0.0);
  std::fill(rot, rot + 3, 0.0);
  if (kind == 1)
    new_technic();
  else if (kind == 2)
    delambre();
  // A start that broke down is no failure: the iteration starts from 0.
  if (!all_finite(X, 3) || !all_finite(rot, 3)) {
    listing_printf(file_.get(), "\nNo finite approximation, starting from 0\n");
    std::fill(X, X + 3, 0.0);
    std::fill(rot, rot + 3, 0.0);
  }
  listing_printf(file_.get(), "\napprox for %s %15.6lf%15.6lf%15.6lf\n", name.c_str(), X[0], X[1],
                 X[2]);
  listing_printf(file_.get(), "%19s %15.6lf%15.6lf%15.6lf\n", "", rot[0], rot[1], rot[2]);
}

// The three rows spanning the largest solid angle seen from the station.
void resection::choose_points(int chosen[3]) const {
  // This choice stands when no triple passes the tests below; at least three rows must exist.
  chosen[0] = 0, chosen[1] = 1, chosen[2] = 2;
  const auto& rows = tar_obs_rows;
  const int count = static_cast<int>(rows.size());
  auto separation = [&rows](int a, int b) {
    const sighting& p = rows[a].seen;
    const sighting& q = rows[b].seen;
    const double c =
        std::cos(p.v) * std::cos(q.v) * std::cos(p.hz - q.hz) + std::sin(p.v) * std::sin(q.v);
    // Rounding can push the cosine for two equal directions slightly above 1, where acos gives
    // NaN.
    return std::acos(std::clamp(c, -1.0, 1.0));
  };
  // Angle of the spherical triangle opposite side `a`, by the half-angle formula.
  auto half_angle_term = [](double sigma, double a, double b, double c) {
    // This is the squared tangent of half the angle, hence the square root and the doubled
    // arctangent further down.
    return std::sin(sigma - b) * std::sin(sigma - c) / std::sin(sigma) / std::sin(sigma - a);
  };
  double best = 0.0;
  for (int i = 0; i < count; ++i)
    for (int j = i + 1; j < count; ++j)
      for (int k = j + 1; k < count; ++k) {
        const double ij = separation(i, j), ik = separation(i, k), jk = separation(j, k);
        const double sigma = (ij + ik + jk) / 2.0;
        // When sigma equals a side, the three directions lie on one great circle and sin(sigma -
        // a) would be a zero divisor. The negated form also skips NaN.
        if (!(sigma > 1e-6 && sigma < pi && std::fabs(sigma - ij) > 1e-6 &&
              std::fabs(sigma - ik) > 1e-6 && std::fabs(sigma - jk) > 1e-6))
          continue;
        const double terms[3] = {half_angle_term(sigma, ij, ik, jk),
                                 half_angle_term(sigma, ik, ij, jk),
                                 half_angle_term(sigma, jk, ij, ik)};
        if (!std::all_of(terms, terms + 3, [](double t) { return t > 1e-6; })) continue;
        // The angle sum minus pi is the solid angle. For three mutually perpendicular sightings
        // sigma is 3 pi/4, each term is 1, each angle pi/2, and the excess 3 pi/2 - pi = pi/2.
        double excess = -pi;
        for (double t : terms) excess += 2.0 * std::atan(std::sqrt(t));
        if (excess > best) {
          best = excess;
          chosen[0] = i, chosen[1] = j, chosen[2] = k;
        }
      }
}

// Spatial orientation from three targets with distances: the frames the three
// points span in the instrument and in the project give the rotation.
void resection::new_technic() {
  int chosen[3];
  choose_points(chosen);
  listing_printf(file_.get(), "\nUse new technic on points: %d,%d,%d", chosen[0], chosen[1],
                 chosen[2]);
  double local[3][3], world[3][3];
  for (int m = 0; m < 3; ++m) {
    const tar_obs& row = tar_obs_rows[chosen[m]];
    const sighting& s = row.seen;
    local[m][0] = s.d * std::cos(s.v) * std::cos(s.hz);
    local[m][1] = s.d * std::cos(s.v) * std::sin(s.hz);
    local[m][2] = s.d * std::sin(s.v);
    std::copy(row.X, row.X + 3, world[m]);
  }
  static const char* const too_small[] = {"", "norm of v1 too small\n", "norm of v2 too small\n"};
  double a[3][3], b[3][3];
  // Both frames take the same points in the same order, one in instrument and one in project
  // coordinates, so their axes correspond. A failure returns with X and rot still zero.
  for (auto [points, frame] : {std::pair{local, a}, std::pair{world, b}})
    if (const int failed = frame_triad(points[0], points[1], points[2], frame)) {
      listing_printf(file_.get(), "\n%s", too_small[failed]);
      return;
    }
  double r[3][3];
  // r is b times the transpose of a: it undoes the instrument frame and applies the project frame,
  // so it turns instrument vectors into project vectors.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = b[i][0] * a[j][0] + b[i][1] * a[j][1] + b[i][2] * a[j][2];
  double angles[3];
  if (matrix_to_angles(r, angles[0], angles[1], angles[2]) != 0) {
    listing_printf(file_.get(), "\nCould not compute the angles from matrix\n");
    return;
  }
  // The station is the first point minus its turned sighting vector: a point at (10, 5, 0) sighted
  // as (4, 0, 0) without rotation puts it at (6, 5, 0).
  for (int k = 0; k < 3; ++k)
    X[k] = world[0][k] - (r[k][0] * local[0][0] + r[k][1] * local[0][1] + r[k][2] * local[0][2]);
  std::copy(angles, angles + 3, rot);
}

// Plane resection by the Delambre formula, for an instrument without distances.
void resection::delambre() {
  int chosen[3];
  choose_points(chosen);
  listing_printf(file_.get(), "\nUse Delambre formula on points: %d,%d,%d", chosen[0], chosen[1],
                 chosen[2]);
  const tar_obs& first = tar_obs_rows[chosen[0]];
  double alpha[3], x[3], y[3];
  for (int m = 1; m <= 2; ++m) {
    const tar_obs& row = tar_obs_rows[chosen[m]];
    alpha[m] = reduce_angle(row.seen.hz - first.seen.hz);
    x[m] = row.X[0] - first.X[0];
    y[m] = row.X[1] - first.X[1];
  }
  double t[3];
  for (int m = 1; m <= 2; ++m) {
    // The formula divides by tan(alpha), so an angle near 0 is moved to 1e-5.
    if (std::fabs(alpha[m]) < 1e-5) {
      listing_printf(file_.get(), "Warning: Play around with alp[%d] around 0.\n", m);
      alpha[m] = 1e-5;
    }
    if (std::fabs(alpha[m] - pi / 2.0) < 1e-5) {
      listing_printf(file_.get(), "Warning: Play around with alp[%d] around Pi/2.\n", m);
      alpha[m] = alpha[m] <= pi / 2.0 ? 1.57079 : 1.5708;
    }
    t[m] = std::tan(alpha[m]);
  }
  // Each angle puts the station on a circle through the first point, and eliminating dx^2 + dy^2
  // from both leaves the slope k = dy/dx. Points at offsets (1, 0) and (1, 3) with angles of 45
  // and -135 degrees have t = 1 twice, so k = (0 + 0 - 3) / (-3 + 1 - 1) = 1, dx = 1 and dy = 1.
  const double k =
      (x[2] - x[1] + y[1] / t[1] - y[2] / t[2]) / (y[1] - y[2] + x[1] / t[1] - x[2] / t[2]);
  const double dx = ((x[1] / t[1] + y[1]) * k + x[1] - y[1] / t[1]) / (k * k + 1.0);
  const double dy = k * dx;
  // The computed bearing from the station to the first point, less the observed reading, is the
  // turn of the instrument's zero direction; rot[2] takes it with the opposite sign.
  const double theta = reduce_angle(std::atan2(-dy, -dx) - first.seen.hz);
  X[0] = first.X[0] + dx;
  X[1] = first.X[1] + dy;
  // A first target seen 45 degrees up at a horizontal distance of 10 puts the station 10 below it.
  X[2] = first.X[2] - std::tan(first.seen.v) * std::hypot(dx, dy);
  rot[0] = rot[1] = 0.0;
  rot[2] = -theta;
}

bool resection::too_close() {
  double m[3][3];
  rotation_matrix(rot[0], rot[1], rot[2], m);
  for (const tar_obs& row : tar_obs_rows)
    if (!(view_of(m, X, row.X).h >= 1e-9)) {
      listing_printf(file_.get(), "%s is too close from point %s\n", name.c_str(),
                     row.name.c_str());
      return true;
    }
  return false;
}

bool resection::iterate(int counter, double& correction) {
  listing_printf(file_.get(), "\nIteration %d\n", counter);
  // Both arrays are summed into and still hold values from the previous pass, so they start from
  // zero.
  std::fill(std::begin(norm_), std::end(norm_), 0.0);
  std::fill(std::begin(t_), std::end(t_), 0.0);
  static const int index[6] = {0, 1, 2, 3, 4, 5};
  for (const tar_obs& row : tar_obs_rows) {
    sight_equation equations[3];
    const int count = sight_equations(rot, X, row.X, row.seen, kind == 1, equations);
    for (int e = 0; e < count; ++e) {
      const sight_equation& eq = equations[e];
      const double coefficients[6] = {eq.station[0],  eq.station[1],  eq.station[2],
                                      eq.rotation[0], eq.rotation[1], eq.rotation[2]};
      add_weighted(6, index, eq.w, coefficients, eq.sigma, norm_, t_);
    }
  }
  double c[6];
  if (!solve_normal(norm_, t_, 6, c)) return false;
  for (int k = 0; k < 3; ++k) X[k] += c[k], rot[k] += c[k + 3];
  listing_printf(file_.get(), "%15.8lf%15.8lf%15.8lf\n", c[0], c[1], c[2]);
  listing_printf(file_.get(), "%15.8lf%15.8lf%15.8lf\n", c[3], c[4], c[5]);
  // Convergence is judged by the coordinates alone; the angle corrections are applied and listed.
  correction = std::max({std::fabs(c[0]), std::fabs(c[1]), std::fabs(c[2])});
  return true;
}

void resection::print_solution() {
  std::FILE* file = file_.get();
  listing_printf(file, "\nSolution for %s %15.6lf%15.6lf%15.6lf\n", name.c_str(), X[0], X[1], X[2]);
  print_sigmas(file, norm_, 0, 1e-11);
  print_ellipse(file, norm_);
  listing_printf(file, "\n%37.5lf%15.6lf%15.6lf\n", rot[0], rot[1], rot[2]);
  print_sigmas(file, norm_, 3, 1e-11);
  listing_printf(file, "\nResiduals (gons-gons-length unit)\n");
  double m[3][3];
  rotation_matrix(rot[0], rot[1], rot[2], m);
  for (const tar_obs& row : tar_obs_rows)
    print_residuals(file, row.name, view_of(m, X, row.X), row.seen, kind == 1);
}

int project::do_resect(int station, int count) {
  if (station < 0 || station >= n_sta) {
    tell(format_text("do_resect: No station row %d", station));
    return -1;
  }
  resection job(report_path("resect.out"), count);
  if (!job.ready()) {
    tell("do_resect: Could not allocate tar_obs");
    return -1;
  }
  struct edit_sta& row = edit_sta[station];
  job.name = row.name;
  // A negative typ is kept as it is: it gets no approximation and is handled without the distance
  // flag.
  job.kind = row.typ > 0 ? 1 : row.typ == 0 ? 2 : row.typ;
  for_each_known_sighting(*this, station,
                          [&](const edit_mes& direction, const struct edit_tar& target) {
                            tar_obs seen{target.name, {target.X1, target.X2, target.X3}, {}};
                            if (read_sighting(*this, direction, true, job.kind == 1, seen.seen))
                              job.add(seen);
                          });
  // choose_points takes rows 0 to 2 for granted. The 0 returned here leaves the station row as it
  // was.
  if (job.tar_obs_rows.size() < 3) return 0;
  const int code = job.runresect();
  if (code != 0) {
    tell(format_text("do_resect: Error in runresect with code %d\n", code));
    return code;
  }
  row.X1 = job.X[0], row.X2 = job.X[1], row.X3 = job.X[2];
  row.X1rot = job.rot[0], row.X2rot = job.rot[1], row.X3rot = job.rot[2];
  row.sel = 1;
  return 0;
}
