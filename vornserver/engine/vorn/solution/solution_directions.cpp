// Rows of horizontal and vertical directions, observed with an instrument whose
// orientation is the rotation M = Rx(rx) Ry(ry) Rz(rz) of its station: a
// coordinate difference d appears in the instrument frame as u = M^T d.

#include <cmath>
#include <string>

#include "feedback/Feedback.h"

#include "project/listing.h"
#include "project/rotation.h"
#include "solution/vector3.h"
#include "vorn/solution.h"

// Kind 1 selects horizontal and 2 vertical directions; every other value selects obsu.
const engine_observation& solution::observation(int kind, int i) const {
  switch (kind) {
    case 1: return dir1[i];
    case 2: return dir2[i];
    default: return obsu[i];
  }
}

// Fills the member rot as a side effect and returns the sines and cosines of the same angles.
// station_frame and the row builders read rot, so it must belong to the station whose rows are
// being formed.
rotation_terms solution::station_rotation(int kind, int i) {
  const double* angles = observation(kind, i).from->xex;
  rotation_matrix(angles[0], angles[1], angles[2], rot);
  return {std::cos(angles[0]), std::sin(angles[0]), std::cos(angles[1]),
          std::sin(angles[1]), std::cos(angles[2]), std::sin(angles[2])};
}

void solution::station_frame(const double d[3], double u[3]) const {
  // The first index of rot runs along d, so this multiplies by the transpose, which for a rotation
  // is the inverse.
  for (int k = 0; k < 3; ++k) u[k] = rot[0][k] * d[0] + rot[1][k] * d[1] + rot[2][k] * d[2];
}

double solution::wrap_once(double angle) const {
  if (angle > pi) return angle - 2.0 * pi;
  if (angle < -pi) return angle + 2.0 * pi;
  return angle;
}

// told_left_out keeps the address of the observation, so the observations must stay in place
// between passes. Without feedback nothing is recorded.
void solution::report_left_out(const char* kind, const engine_observation& obs, const char* why) {
  // The listing's line names the row only; the user needs the sight, once:
  // every pass forms the rows again.
  if (feedback && told_left_out.insert(&obs).second)
    feedback->feedback((std::string(feedback::leftOutLine) +
                        format_text("%s from %s to %s: %s", kind, obs.from->name, obs.to->name, why))
                           .c_str());
}

// Works because stations come first in pts; the pointer must point into that array.
bool solution::is_station(const engine_point* point) const { return point - pts < nsta; }

void solution::norm_dir1() { norm_directions(1); }

void solution::norm_dir2() { norm_directions(2); }

void solution::norm_directions(int kind) {
  const bool horizontal = kind == 1;
  if (debug) {
    listing_printf(listing, horizontal ? "Reductions on horizontal directions (in radians)\n"
                                       : "Reductions on vertical directions (in radians)\n");
  }
  const solution_kind counted = horizontal ? kind_horizontal_direction : kind_vertical_direction;
  const engine_observation* obs = horizontal ? dir1 : dir2;
  const int count = horizontal ? ndir1 : ndir2;
  const double type_sigma = horizontal ? sigma_dir1 : sigma_dir2;
  skipped[counted] = 0;
  const engine_point* station = nullptr;
  rotation_terms terms{};
  for (int i = 0; i < count; ++i) {
    // Consecutive directions of one station share its rotation.
    if (obs[i].from != station) {
      // Directions that alternate between stations stay correct and only cost more calls. The row
      // builders must leave rot alone, as the next direction may reuse it.
      station = obs[i].from;
      terms = station_rotation(kind, i);
    }
    const double w = row_factor(type_sigma, obs[i].sval);
    if (!(horizontal ? dir1_row(i, w, terms) : dir2_row(i, w, terms))) ++skipped[counted];
  }
}

bool solution::dir1_row(int i, double w, const rotation_terms& terms) {
  const engine_observation& obs = dir1[i];
  const observation_geometry geometry = observation_vector(obs);
  const double* d = geometry.d;
  double u[3];
  station_frame(d, u);
  const double q2 = u[0] * u[0] + u[1] * u[1];
  // q2 is a squared length, so the limit is a horizontal extent of about 0.0003. The test stands
  // before the division by q2 and before start_row, so a refused sight starts no row.
  if (std::fabs(q2) < 1e-7) {
    // Only this direction is left out; the others of the pass keep their rows.
    listing_printf(listing, "\nProblem with horizontal direction %d\n", i);
    report_left_out("horizontal direction", obs, "the sight has no horizontal extent");
    return false;
  }
  const double computed = std::atan2(u[1], u[0]);
  // g = -d(computed)/dd: the from end moves the direction by +g, the to end by -g.
  double g[3];
  // With no rotation and d = (2, 0, 0), g is (0, -0.5, 0): moving the target 0.01 along the second
  // axis raises the direction by 0.005.
  for (int k = 0; k < 3; ++k) g[k] = (rot[k][0] * u[1] - rot[k][1] * u[0]) / q2;

  start_row();
  add_end_coefficients(geometry.from, g, w);
  add_end_coefficients(geometry.to, g, -w);
  // Only stations have an orientation to solve for; append_entry drops an angle whose index is
  // negative.
  if (is_station(obs.from)) {
    const int* n1 = obs.from->n1;
    append_other(n1[0], w * (g[1] * d[2] - g[2] * d[1]));
    append_other(n1[1], w * ((terms.cg * u[1] - terms.sg * u[0]) * terms.sb * d[0] / q2 -
                             (terms.ca * d[2] + terms.sa * d[1]) * g[0]));
    // Turning about the instrument's third axis shifts the computed direction by the same angle,
    // hence the bare w.
    append_other(n1[2], w);
  }
  add_lump_terms(geometry.from, g, w);
  add_lump_terms(geometry.to, g, -w);

  const double r = obs.from->typ == 1 ? dir1_reduction(i) : 0.0;
  // Wrapped before weighting, because the two angles may lie on either side of pi: 3.1 observed
  // and -3.1 computed differ by 6.2, which becomes about -0.0832.
  emit_row(wrap_once(r + obs.val - computed) * w);
  return true;
}

bool solution::dir2_row(int i, double w, const rotation_terms& terms) {
  const engine_observation& obs = dir2[i];
  const observation_geometry geometry = observation_vector(obs);
  const double* d = geometry.d;
  double u[3];
  station_frame(d, u);
  const double q = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double rho = 0.0, computed = 0.0;
  // Coincident points leave rho at 0 and so take the exit below instead of dividing by zero.
  if (std::fabs(q) >= 1e-14) {
    rho = std::sqrt(u[0] * u[0] + u[1] * u[1]);
    computed = std::asin(u[2] / std::sqrt(q));
  }
  if (std::fabs(rho) < 1e-7) {
    // Straight up or down the elevation has no derivative; leave out this row only.
    listing_printf(listing, "\nProblem with vertical direction %d\n", i);
    report_left_out("vertical angle", obs, "the sight goes straight up or down");
    return false;
  }
  double g[3];
  // As in dir1_row, g is minus the derivative by d. With no rotation and d = (3, 0, 4), q is 25
  // and rho 3, giving g = (0.16, 0, -0.12).
  for (int k = 0; k < 3; ++k) g[k] = ((u[2] / q) * d[k] - rot[k][2]) / rho;

  start_row();
  add_end_coefficients(geometry.from, g, w);
  add_end_coefficients(geometry.to, g, -w);
  if (is_station(obs.from)) {
    // There is no term for n1[2]: a turn about the instrument's third axis leaves u[2], and with
    // it the elevation, unchanged.
    const int* n1 = obs.from->n1;
    append_other(n1[0], w * (rot[2][2] * d[1] - rot[1][2] * d[2]) / rho);
    append_other(n1[1],
                 w * ((terms.ca * d[2] + terms.sa * d[1]) * rot[0][2] - terms.cb * d[0]) / rho);
  }
  add_lump_terms(geometry.from, g, w);
  add_lump_terms(geometry.to, g, -w);

  const double r = obs.from->typ == 1 ? dir2_reduction(i) : 0.0;
  emit_row((r + obs.val - computed) * w);
  return true;
}

// Gives the vertical N at the from point, the unit sight f between the raised ends and the unit
// line e between the points themselves. The two points must differ, or e would be divided by a
// zero length.
void solution::sphere_vectors(const engine_observation& obs, double N[3], double f[3],
                              double e[3]) const {
  const double* A = obs.from->xpt;
  const double* B = obs.to->xpt;
  const double va[3] = {A[0], A[1], A[2] + h0 + r};
  const double vb[3] = {B[0], B[1], B[2] + h0 + r};
  const double la = vector_length(va), lb = vector_length(vb);
  double chord[3], marks[3];
  for (int k = 0; k < 3; ++k) {
    N[k] = va[k] / la;
    // Scaling by 1 + height / length raises each end along its own vertical: length 1000 and
    // height 2 give the factor 1.002 and length 1002.
    chord[k] = (1.0 + obs.h2 / lb) * vb[k] - (1.0 + obs.h1 / la) * va[k];
    marks[k] = B[k] - A[k];
  }
  const double lf = vector_length(chord), le = vector_length(marks);
  for (int k = 0; k < 3; ++k) {
    f[k] = chord[k] / lf;
    e[k] = marks[k] / le;
  }
}

double solution::dir1_reduction(int i) {
  const engine_observation& obs = dir1[i];
  double N[3], f[3], e[3];
  sphere_vectors(obs, N, f, e);
  const double t1 = std::atan2(N[2] * f[1] - N[1] * f[2], N[2] * f[0] - N[0] * f[2]);
  const double t2 = std::atan2(e[1], e[0]);
  const double t3 = std::atan2(f[1], f[0]);
  // A difference of two atan2 results lies within 2 pi of zero, so one wrap is enough for each.
  const double r1 = wrap_once(t2 - t1);
  const double r2 = wrap_once(t2 - t3);
  if (debug) {
    listing_printf(listing, "%s (%9.6lf)  %s (%9.6lf)  %15.6lf %12.6lf% 9.6lf\n",
                   obs.from->name, obs.h1, obs.to->name, obs.h2, obs.val, r1, r2);
  }
  return r1 + r2;
}

double solution::dir2_reduction(int i) {
  const engine_observation& obs = dir2[i];
  double N[3], f[3], e[3];
  sphere_vectors(obs, N, f, e);
  // Slope of e in the working axes less the slope of f above the plane square to N. With both
  // heights 0 and N = (0, 0, 1), f equals e and the reduction is 0.
  const double red = std::asin(e[2]) - std::asin(N[0] * f[0] + N[1] * f[1] + N[2] * f[2]);
  if (debug) {
    listing_printf(listing, "%s (%9.6lf)  %s (%9.6lf)  %15.6lf %12.6lf\n", obs.from->name,
                   obs.h1, obs.to->name, obs.h2, obs.val, red);
  }
  return red;
}
