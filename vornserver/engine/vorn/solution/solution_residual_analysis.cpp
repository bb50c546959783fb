// Residuals of the geodetic observations at the adjusted values, and the simple
// residual analysis of a run without statistics.

#include <cmath>
#include <new>

#include "project/listing.h"
#include "vorn/distributions.h"
#include "vorn/residual_tests.h"
#include "vorn/solution.h"

engine_observation* solution::observations_of(solution_kind kind) const {
  switch (kind) {
    case kind_distance: return dist;
    case kind_height_difference: return difh;
    case kind_horizontal_direction: return dir1;
    case kind_vertical_direction: return dir2;
    default: return nullptr;
  }
}

int solution::observation_count(solution_kind kind) const {
  switch (kind) {
    case kind_distance: return ndist;
    case kind_height_difference: return ndifh;
    case kind_horizontal_direction: return ndir1;
    case kind_vertical_direction: return ndir2;
    default: return 0;
  }
}

double solution::type_sigma(solution_kind kind) const {
  switch (kind) {
    case kind_distance: return sigma_dist;
    case kind_height_difference: return sigma_difh;
    case kind_horizontal_direction: return sigma_dir1;
    case kind_vertical_direction: return sigma_dir2;
    default: return sigma_photo;
  }
}

int solution::residual_rows(solution_kind kind) const {
  return kind == kind_image ? 2 * nobsuv : observation_count(kind);
}

engine_observation& solution::residual_observation(solution_kind kind, int row) const {
  if (kind == kind_image) return row % 2 == 0 ? obsu[row / 2] : obsv[row / 2];
  return observations_of(kind)[row];
}

void solution::visit_rows(solution_kind kind,
                          const std::function<void(int i, double p, double l)>& visit) {
  const int count = observation_count(kind);
  const double sigma = type_sigma(kind);
  int current = 0;  // the residual row the sink receives
  double p = 0.0;   // and its row factor
  weightless_count[kind] = 0;
  // A weightless row is formed unweighted, so that l is its residual.
  row_sink = [&](double l) {
    if (weightless(p))
      residual_observation(kind, current).res = l;
    else
      visit(current, p, l);
  };
  if (kind == kind_image) {
    // Image rows carry their own weights and arrive in residual-row order; a
    // pair without rows is passed over. A weightless image row has l = 0, so it
    // keeps the residual 0 and only leaves the degree of freedom.
    row_sink = [&](double l) {
      p = row_factor(sigma, residual_observation(kind, current).sval);
      if (weightless(p))
        ++weightless_count[kind];
      else
        visit(current, p, l);
      ++current;
    };
    photo_pass([&current](int i) { current = 2 * i; });
    row_sink = nullptr;
    return;
  }
  engine_observation* obs = observations_of(kind);
  const engine_point* station = nullptr;
  rotation_terms terms{};
  const int direction_kind = kind == kind_horizontal_direction ? 1 : 2;
  for (current = 0; current < count; ++current) {
    p = row_factor(sigma, obs[current].sval);
    const double w = weightless(p) ? 1.0 : p;
    if (weightless(p)) ++weightless_count[kind];
    if (kind == kind_distance) {
      dist_row(current, w);
      continue;
    }
    if (kind == kind_height_difference) {
      difh_row(current, w);
      continue;
    }
    if (obs[current].from != station) {
      station = obs[current].from;
      terms = station_rotation(direction_kind, current);
    }
    if (direction_kind == 1)
      dir1_row(current, w, terms);
    else
      dir2_row(current, w, terms);
  }
  row_sink = nullptr;
}

double solution::type_residuals(solution_kind kind) {
  // An observation without a row keeps a residual of 0 in the middle class.
  for (int i = 0; i < residual_rows(kind); ++i) {
    engine_observation& o = residual_observation(kind, i);
    o.res = 0.0;
    o.flags = residual_class(0.0, class_limit, half_range);
  }
  double vpv = 0.0;
  visit_rows(kind, [&](int i, double p, double l) {
    engine_observation& o = residual_observation(kind, i);
    o.res = l / p;
    vpv += l * l;
    const double z = o.sval > 1e-7 ? o.res / o.sval : 0.0;
    o.flags = residual_class(z, class_limit, half_range);
  });
  return vpv;
}

namespace {

constexpr const char* residual_headings[] = {
    "\n\ndistance residuals\n", "\n\nheight difference residuals\n",
    "\n\nhorizontal direction residuals\n", "\n\nvertical angle residuals\n"};

// The listing's mark of a class word: "*" outside the classes, "Q" in the
// outer classes, "q" in the next two on each side.
char residual_mark(int word, int nclass, double half_range) {
  if (word == 9999 || word == -9999) return '*';
  if (word == 0 || word == nclass - 1) return 'Q';
  const bool inner = word == 1 || word == 2 || word == nclass - 3 || word == nclass - 2;
  return inner && nclass > 9 && half_range > 4.9 ? 'q' : ' ';
}

}  // namespace

int solution::justout() {
  try {
    class_limit = class_limits(nclass, half_range);
  } catch (const std::bad_alloc&) {
    return -6;
  }
  double vpv = 0.0;
  for (int k = 0; k < solution_kind_count; ++k)
    if (residual_rows(static_cast<solution_kind>(k)) > 0)
      vpv += type_residuals(static_cast<solution_kind>(k));

  listing_printf(listing, "\n\nSimple residuals analysis\n\n");
  // Rows that the geometry left out or that weigh nothing carry no
  // information; weighted values count neither here nor in vPv, as with statistics.
  const int nu = ndist + ndifh + ndir1 + ndir2 + nspecial + 2 * nobsuv -
                 (ncoord + nother - ndatum) - skipped_rows() - weightless_rows();
  double sigma = 0.0;
  if (nu >= 1) {
    listing_printf(listing, "degree of freedom =%7d\n", nu);
    // The same one-tailed test as with statistics: the squares in units of the
    // a-priori sigma, failing only in the upper tail at 1 - level.
    stderr_stat_messages messages;
    const double tail = chi2_tail(nu, vpv / s0 / s0, messages);
    const int test = tail <= 1.0 - level / 100.0 ? -1 : 1;
    listing_printf(listing, test < 0 ? "Fail the one-tailed test on the estimated variance factor\n"
                                     : "Pass the one-tailed test on the estimated variance factor\n");
    if (stats) stats->s0test = test;
    const double variance = vpv / nu / s0 / s0;
    listing_printf(listing, "variance          =%14.6lf\n", variance);
    sigma = variance > 0.0 ? std::sqrt(variance) : 0.0;
  }
  // A run without a statistics record (L1) lists the analysis only.
  if (stats) {
    stats->dof = nu;
    stats->s0post = sigma;
  }
  listing_printf(listing, "sig a priori      =%14.6lf\n", s0);
  listing_printf(listing, "sig a posteriori  =%14.6lf\n", sigma);

  const project& run = *pproject;
  for (int k = kind_distance; k <= kind_vertical_direction; ++k) {
    const solution_kind kind = static_cast<solution_kind>(k);
    const engine_observation* obs = observations_of(kind);
    const int count = observation_count(kind);
    if (count < 1) continue;
    listing_printf(listing, "%s", residual_headings[k]);
    for (int i = 0; i < count; ++i) {
      const engine_observation& o = obs[i];
      double value = o.val, residual = o.res;
      // Angles in gon: the reading as the instrument gives it, the residual
      // with the sign of the reading.
      if (kind == kind_horizontal_direction) {
        value = run.htoraw(1, o.val);
        residual = run.htoraw(0, run.htoraw(2, o.res));
      } else if (kind == kind_vertical_direction) {
        value = run.vtoraw(1, o.val);
        residual = run.vtoraw(0, run.vtoraw(2, o.res));
      }
      listing_printf(listing, "%s %s %15.6lf %15.6lf         %c\n", o.from->name, o.to->name,
                     value, residual, residual_mark(o.flags, nclass, half_range));
    }
  }
  if (nobsuv > 0) photo_rejects();
  return 0;
}
