// Rows of distances, height differences, special height points and weighted values.

#include <cmath>

#include "project/listing.h"
#include "solution/vector3.h"
#include "vorn/solution.h"

namespace {

// Rows that pin a value hard (special heights) use this factor.
constexpr double pin_weight = 1e8;

}  // namespace

void solution::norm_dist() {
  if (debug) listing_printf(listing, "Reductions on distances\n");
  // The count restarts with each pass over the distances; variances() later takes skipped rows off
  // the degrees of freedom.
  skipped[kind_distance] = 0;
  for (int i = 0; i < ndist; ++i) {
    if (!dist_row(i, row_factor(sigma_dist, dist[i].sval))) ++skipped[kind_distance];
  }
}

// Linearises one distance at the current coordinates. Both refusals return before start_row, so a
// rejected distance leaves no partial row.
bool solution::dist_row(int i, double w) {
  const engine_observation& obs = dist[i];
  observation_geometry geometry = observation_vector(obs);
  double* d = geometry.d;
  // A plane adjustment without reduction compares horizontal lengths, so the height part must not
  // enter D.
  if (dim == 2 && reduction == 0) d[2] = 0.0;
  const double D = vector_length(d);
  // Written as a negated comparison so that a NaN length is refused too.
  if (!(D > 1e-12)) {
    // Coincident ends give no direction to differentiate along.
    listing_printf(listing, "\nProblem with distance %d\n", i);
    return false;
  }

  double r = 0.0;
  if (reduction != 0) {
    bool valid = true;
    r = dist_reduction(i, valid);
    if (!valid) return false;
  }

  start_row();
  // Only a station carries a distance meter; a target's calibration fields are empty.
  const bool calibrated = obs.typ == 1 && is_station(obs.from);
  const double s_cal = calibrated ? obs.from->xex[4] : 1.0;
  // d / D is the unit vector along the line, so f * d is the weighted derivative at the far end,
  // and its negative the one at the near end.
  const double f = w * s_cal / D;
  add_end_coefficients(geometry.from, d, -f);
  add_end_coefficients(geometry.to, d, f);

  double computed = D;
  if (calibrated) {
    // The model is scale * D + constant, with derivatives 1 for the constant and D for the scale.
    // With D = 100, scale 1.0001 and constant 0.002 the computed value is 100.012.
    append_other(obs.from->n1[3], w);
    append_other(obs.from->n1[4], w * D);
    computed = obs.from->xex[4] * D + obs.from->xex[3];
  }
  add_lump_terms(geometry.from, d, -f);
  add_lump_terms(geometry.to, d, f);

  emit_row((r + obs.val - computed) * w);
  return true;
}

// Returns the correction to add to the measured value. A false valid means that no row can be
// formed, which differs from a correction of zero.
double solution::dist_reduction(int i, bool& valid) {
  valid = true;
  const engine_observation& obs = dist[i];
  const double* A = obs.from->xpt;
  const double* B = obs.to->xpt;
  double red = 0.0;
  switch (reduction) {
    case 1: {
      if (obs.h1 == 0.0 && obs.h2 == 0.0) return 0.0;
      // Geocentric vectors of the marks, then of the raised instrument and target.
      const double va[3] = {A[0], A[1], A[2] + h0 + r};
      const double vb[3] = {B[0], B[1], B[2] + h0 + r};
      const double la = vector_length(va), lb = vector_length(vb);
      double m[3], e[3];
      for (int k = 0; k < 3; ++k) {
        m[k] = vb[k] - va[k];
        // Multiplying a vector by 1 + h / length lengthens it by h along its own direction, which
        // raises the end by its instrument or target height.
        e[k] = (1.0 + obs.h2 / lb) * vb[k] - (1.0 + obs.h1 / la) * va[k];
      }
      // Mark-to-mark length minus raised length: for 1000 between marks, both 1.5 high at radius
      // 6371000, the correction is about -0.000235.
      red = vector_length(m) - vector_length(e);
      break;
    }
    case 2:
    case 9: {
      const double hA = obs.from->h + obs.h1;
      const double hB = obs.to->h + obs.h2;
      const double mean_radius = (hA + hB) / 2.0 + r;
      double delta = hB - hA;
      if (reduction == 2) {
        const double q = (B[0] * B[0] + B[1] * B[1]) - (A[0] * A[0] + A[1] * A[1]);
        // Takes out the part of the height difference caused by curvature, consistent with how
        // apply_delta() derives h from x, y and z, so that delta is close to the difference in z.
        delta -= (q / 2.0) / mean_radius;
      }
      const double horizontal_squared = obs.val * obs.val - delta * delta;
      // A negative square would make the root NaN and spoil the whole normal matrix, so the row is
      // given up instead.
      if (horizontal_squared < 0.0) {
        valid = false;
        listing_printf(listing,
                       "\ndist_reduction: distance %d from %s to %s (%.6lf) is shorter than "
                       "the height difference of its ends (%.6lf); no row in this pass\n",
                       i, obs.from->name, obs.to->name, obs.val, delta);
        return 0.0;
      }
      const double horizontal = std::sqrt(horizontal_squared);
      // A slope of 500 with delta 300 has a horizontal length of 400, so case 2 returns -100. Case
      // 9 first scales the 400 from the mean radius of the ends to radius r + h0.
      red = reduction == 2 ? horizontal - obs.val
                           : (r + h0) * horizontal / mean_radius - obs.val;
      break;
    }
    default:
      return 0.0;
  }
  if (debug) {
    listing_printf(listing, "%s (%9.6lf)  %s (%9.6lf)  %15.6lf %12.6lf\n", obs.from->name,
                   obs.h1, obs.to->name, obs.h2, obs.val, red);
  }
  return red;
}

void solution::norm_difh() {
  for (int i = 0; i < ndifh; ++i) difh_row(i, row_factor(sigma_difh, difh[i].sval));
}

void solution::difh_row(int i, double w) {
  const engine_observation& obs = difh[i];
  const double dz = obs.to->xpt[2] - obs.from->xpt[2];
  // Reduces the reading to the marks: 2.0 measured with h1 = 1.5 and h2 = 1.7 leaves 1.8.
  double o = obs.val - (obs.h2 - obs.h1);
  // Heights above the sphere are kept only with an earth model; without one
  // the current heights themselves are compared.
  if (dim == 3 && typ != 0) o -= (obs.to->h - obs.from->h) - dz;
  start_row();
  append_coordinate(obs.from->n0[2], -w);
  append_coordinate(obs.to->n0[2], w);
  emit_row((o - dz) * w);
}

void solution::norm_height() {
  for (int p = 0; p < npt; ++p) {
    const engine_point& point = pts[p];
    if (point.defdatum[2] != -3) continue;
    start_row();
    for (int k = 0; k < 2; ++k) {
      // Moving sideways changes the height above the sphere by about x / radius per unit, so the
      // row ties dx, dy and dz together.
      append_coordinate(point.n0[k], pin_weight * point.xpt[k] / (r + point.h));
    }
    append_coordinate(point.n0[2], pin_weight);
    // A zero right-hand side asks that the corrections leave the height unchanged; apply_delta()
    // accordingly does not recompute h for these points.
    emit_row(0.0);
  }
}

void solution::norm_weight() {
  for (int p = 0; p < npt; ++p) {
    const engine_point& point = pts[p];
    for (int k = 0; k < 3; ++k) {
      // A coordinate needs both the weighted status and an unknown of its own to get a row.
      if (point.defdatum[k] == -1 && point.n0[k] >= 0) {
        const double w = row_factor(1.0, point.sxpt[k]);
        start_row();
        append_coordinate(point.n0[k], w);
        // The misclosure is taken from x0, not from the last pass, so repeated passes keep pulling
        // toward the same value.
        emit_row((point.x0[k] - point.xpt[k]) * w);
      }
      // Testing p < nsta first limits the orientation values to stations.
      if (p < nsta && point.defdatum[3 + k] == -1 && point.n1[k] >= 0) {
        const double w = row_factor(1.0, point.sxex[k]);
        start_row();
        append_other(point.n1[k], w);
        emit_row((point.e0[k] - point.xex[k]) * w);
      }
    }
  }
}
