// Lump transformations: points of a lump observed at an epoch other than the
// lump's reference epoch follow from their reference coordinates by a
// seven-parameter similarity transformation whose parameters are unknowns.

#include <cmath>

#include "project/rotation.h"
#include "vorn/solution.h"

namespace {

// Weight of the condition rows that hold lump parameters at a value.
constexpr double condition_weight = 1e8;

}  // namespace

// Overwrites p with s R p + t and hands back R without the scale, so the derivatives can reuse it.
void solution::lump_transform(const engine_lump& lump, int column, double p[3],
                              double R[3][3]) const {
  rotation_matrix(lump.rx[column], lump.ry[column], lump.rz[column], R);
  const double s = lump.scale[column];
  const double t[3] = {lump.tx[column], lump.ty[column], lump.tz[column]};
  // All three sums need the old p, so the product is built aside before p is overwritten.
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = R[k][0] * p[0] + R[k][1] * p[1] + R[k][2] * p[2];
  for (int k = 0; k < 3; ++k) p[k] = s * q[k] + t[k];
}

// Derivatives of the transformed point: columns 0 to 2 for translation, 3 to 5 for rotation, 6 for
// scale. p must be the reference coordinates, not the transformed ones.
void solution::lump_partials(const engine_lump& lump, int column, const double p[3],
                             const double R[3][3], double J[3][7]) const {
  const double sa = std::sin(lump.rx[column]), ca = std::cos(lump.rx[column]);
  const double sb = std::sin(lump.ry[column]), cb = std::cos(lump.ry[column]);
  const double sg = std::sin(lump.rz[column]), cg = std::cos(lump.rz[column]);
  const double s = lump.scale[column];
  const double x = p[0], y = p[1], z = p[2];
  double q[3];
  for (int k = 0; k < 3; ++k) q[k] = R[k][0] * x + R[k][1] * y + R[k][2] * z;
  const double e = (sg * y + cg * x) * cb - sb * z;

  for (int k = 0; k < 3; ++k) {
    for (int m = 0; m < 3; ++m) J[k][m] = k == m ? 1.0 : 0.0;
    // rz acts on the point first, so its derivative is R applied to (y, -x, 0), times the scale.
    J[k][5] = s * (R[k][0] * y - R[k][1] * x);
    J[k][6] = q[k];
  }
  // rx acts last and turns only the second and third components, which leaves the first without a
  // derivative.
  J[0][3] = 0.0;
  J[1][3] = s * q[2];
  J[2][3] = -s * q[1];
  J[0][4] = -s * (sb * (cg * x + sg * y) + cb * z);
  J[1][4] = s * sa * e;
  J[2][4] = s * ca * e;
}

void solution::place_end(const engine_point* point, int epoch, observation_end& end,
                         double p[3]) const {
  end.point = point;
  for (int k = 0; k < 3; ++k) p[k] = point->xpt[k];
  // Lump numbers start at 1, with 0 for a point in no lump. Epoch 0 likewise means that the
  // coordinates are used as they stand.
  if (epoch == 0 || point->lump == 0) return;
  const engine_lump& lump = lumps[point->lump - 1];
  if (lump.refepoch == epoch) return;
  // An epoch the lump does not list leaves the end untransformed.
  for (int column = 0; column < lump.nep - 1; ++column) {
    if (lump.epochs[column] != epoch) continue;
    // Setting lump and column marks the end as transformed; the coefficient methods test column to
    // decide whether more terms are needed.
    end.lump = &lump;
    end.column = column;
    end.scale = lump.scale[column];
    lump_transform(lump, column, p, end.R);
    return;
  }
}

// Each end is moved to the observation's epoch separately, so a line may join a transformed point
// and an untransformed one.
solution::observation_geometry solution::observation_vector(
    const engine_observation& obs) const {
  observation_geometry geometry;
  double from[3], to[3];
  place_end(obs.from, obs.epoch, geometry.from, from);
  place_end(obs.to, obs.epoch, geometry.to, to);
  for (int k = 0; k < 3; ++k) geometry.d[k] = to[k] - from[k];
  return geometry;
}

// g is the gradient with respect to the end's position at the observed epoch; for a transformed
// end it is turned back to the reference coordinates, which are the actual unknowns.
void solution::add_end_coefficients(const observation_end& end, const double g[3],
                                    double factor) {
  for (int k = 0; k < 3; ++k) {
    double gk = g[k];
    if (end.column >= 0) {
      // The end's coordinates enter through p' = s R p + t, so dp'/dp = s R.
      gk = end.scale * (end.R[0][k] * g[0] + end.R[1][k] * g[1] + end.R[2][k] * g[2]);
    }
    append_coordinate(end.point->n0[k], factor * gk);
  }
}

// Chain rule: the gradient at the observed position times each column of J gives one coefficient
// per transformation parameter. An untransformed end adds nothing.
void solution::add_lump_terms(const observation_end& end, const double g[3], double factor) {
  if (end.column < 0) return;
  double J[3][7];
  lump_partials(*end.lump, end.column, end.point->xpt, end.R, J);
  const int first = end.lump->iunk[end.column];
  for (int m = 0; m < 7; ++m) {
    append_other(first + m, factor * (g[0] * J[0][m] + g[1] * J[1][m] + g[2] * J[2][m]));
  }
}

void solution::norm_lump() {
  for (int l = 0; l < nlump; ++l) {
    const engine_lump& lump = lumps[l];
    const int transformations = lump.nep - 1;
    // A single heavily weighted coefficient forces the correction to be practically target minus
    // current, so the parameter reaches its target while the matrix keeps its size.
    auto hold = [&](int index, double target, double current) {
      start_row();
      append_other(index, condition_weight);
      emit_row(condition_weight * (target - current));
    };

    // Flag 1 holds the rotations at zero and still goes on to the a-priori scales below.
    if (lump.flag == 1) {
      for (int j = 0; j < transformations; ++j) {
        hold(lump.iunk[j] + 3, 0.0, lump.rx[j]);
        hold(lump.iunk[j] + 4, 0.0, lump.ry[j]);
        hold(lump.iunk[j] + 5, 0.0, lump.rz[j]);
      }
    }
    if (lump.flag == 2) {
      for (int j = 0; j < transformations; ++j) hold(lump.iunk[j] + 6, 1.0, lump.scale[j]);
      // The scales are already held at 1, so an a-priori value must not compete with them.
      continue;
    }

    // An a-priori row of the same lump and reference epoch may hold the scale of
    // some epochs at a given value.
    const edit_lump* row = nullptr;
    for (int k = 0; k < pproject->n_lump && row == nullptr; ++k) {
      if (pproject->edit_lump[k].id == lump.id) row = &pproject->edit_lump[k];
    }
    // Scales given relative to another reference epoch would not describe these transformations.
    if (row == nullptr || row->refepoch != lump.refepoch) continue;
    for (int j = 0; j < transformations; ++j) {
      for (int k = 0; k < row->n; ++k) {
        if (row->epochs[k] != lump.epochs[j]) continue;
        if (row->epoch_status[k] == 4) hold(lump.iunk[j] + 6, row->scale[k], lump.scale[j]);
        // The first entry for an epoch decides, whatever its status; a repeated epoch in the row
        // is ignored.
        break;
      }
    }
  }
}
