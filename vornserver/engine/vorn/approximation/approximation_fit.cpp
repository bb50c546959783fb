// Whether the computed approximate values fit the observations.
//
// The spreading places points as if every instrument were levelled: it turns
// raw directions by the orientation alone and makes distances horizontal with
// the raw zenith angle. Tilted instruments, and a resection from three points
// seen in nearly one direction, can put points far from where the
// observations say. The approximate values are therefore compared with every
// observation that meets a computed value, through the full rotation of the
// instrument (its held tilts included), before any adjustment starts from
// them.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "project/listing.h"
#include "project/rotation.h"
#include "vorn/approximation.h"

namespace {

// How far an approximate value may put a point off what an observation says:
// half the sight's length, but at least 1 m (the least the spreading allows a
// resection when it checks it with distances). A direction or zenith angle
// misses by the chord its misfit spans at the sight's length. The adjustment
// converges from far worse starts than its own approximations usually are;
// a value beyond this is no approximation of the observed point.
constexpr double kShareOfLength = 0.5;
constexpr double kLeastTolerance = 1.0;

double tolerance(double length) { return std::max(kShareOfLength * length, kLeastTolerance); }

double chord(double angle, double length) { return 2.0 * length * std::sin(0.5 * std::fabs(angle)); }

double wrapped(double angle) { return std::remainder(angle, 2.0 * std::numbers::pi); }

}  // namespace

bool approximation::computed(const engine_point& p) const {
  for (int k = 0; k < 3; ++k)
    if (p.n0[k] >= 0) return true;
  return index_of(&p) < nsta && p.n1[2] >= 0;
}

int approximation::fit_check() {
  struct worst_misfit {
    double ratio = 0.0;  // misfit over its tolerance
    const engine_observation* obs = nullptr;
    double observed = 0.0, fitted = 0.0;
  } worst;
  const auto consider = [&](const engine_observation& obs, double observed, double fitted, double misfit,
                            double length) {
    const double ratio = std::fabs(misfit) / tolerance(length);
    if (!(ratio <= worst.ratio)) worst = {ratio, &obs, observed, fitted};
  };
  const auto difference = [](const engine_observation& obs, double d[3]) {
    for (int k = 0; k < 3; ++k) d[k] = obs.to->xpt[k] - obs.from->xpt[k];
  };
  for (int i = 0; i < ndist; ++i) {
    const engine_observation& obs = dist[i];
    if (!computed(*obs.from) && !computed(*obs.to)) continue;
    double d[3];
    difference(obs, d);
    const double length = dim == 3 ? std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) : std::hypot(d[0], d[1]);
    consider(obs, obs.val, length, obs.val - length, obs.val);
  }
  for (const int kind : {1, 2}) {
    const engine_observation* obs = kind == 1 ? dir1 : dir2;
    const int count = kind == 1 ? ndir1 : (dim == 3 ? ndir2 : 0);
    for (int i = 0; i < count; ++i) {
      if (!computed(*obs[i].from) && !computed(*obs[i].to)) continue;
      const double* angles = obs[i].from->xex;
      double m[3][3], d[3], u[3];
      rotation_matrix(angles[0], angles[1], angles[2], m);
      difference(obs[i], d);
      for (int k = 0; k < 3; ++k) u[k] = m[0][k] * d[0] + m[1][k] * d[1] + m[2][k] * d[2];
      const double length = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
      if (length == 0.0) continue;
      // A direction spans its chord in the horizontal plane, a zenith angle in its vertical one.
      const double span = kind == 1 ? std::hypot(u[0], u[1]) : length;
      const double fitted = kind == 1 ? std::atan2(u[1], u[0]) : std::asin(u[2] / length);
      const double misfit = wrapped(obs[i].val - fitted);
      consider(obs[i], obs[i].val, fitted, chord(misfit, span), span);
    }
  }
  if (debug && worst.obs)
    listing_printf(listing, "Approximation fit: worst misfit %.3f of its tolerance\n", worst.ratio);
  if (!worst.obs || worst.ratio <= 1.0) return 0;
  const bool distance = worst.obs >= dist && worst.obs < dist + ndist;
  const bool direction = worst.obs >= dir1 && worst.obs < dir1 + ndir1;
  // Angles are shown as readings, in gon, as the listing shows observations.
  const auto shown = [&](double value) {
    return distance ? value : direction ? pproject->htoraw(1, value) : pproject->vtoraw(1, value);
  };
  char line[256];
  std::snprintf(line, sizeof line,
                "approx: The approximate values do not fit the observations: %s %s %s observed %.5f, "
                "from the approximate values %.5f",
                distance ? "distance" : direction ? "direction" : "zenith angle", worst.obs->from->name,
                worst.obs->to->name, shown(worst.observed), shown(worst.fitted));
  listing_printf(listing, "\n%s\n", line);
  if (pproject->pfeedback) pproject->pfeedback->feedback(line);
  return -13;
}
