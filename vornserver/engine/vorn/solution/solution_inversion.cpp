// Inversion of the normal matrix, residuals with their cofactors, variance
// components and the variance-factor tests of a least-squares run.

#include <algorithm>
#include <cmath>
#include <new>

#include "project/listing.h"
#include "vorn/distributions.h"
#include "vorn/precision.h"
#include "vorn/residual_tests.h"
#include "vorn/solution.h"

namespace {

// What the listing calls each kind, and the message of a residual whose
// cofactor vanished.
struct kind_texts {
  // These strings are used as printf formats: the first two take one double, the third one int,
  // and a changed conversion must keep to that.
  const char* component;
  const char* sigma;
  const char* cofactor_problem;
};
// The rows must stay in the order of solution_kind, because the same index also selects the
// entries of the counts, factors and components arrays.
constexpr kind_texts texts[solution_kind_count] = {
    {"\nvariance component for distances  %15.6lf\n", "sigma a posteriori for distances  %15.6lf\n",
     "\nProblem with covariance of distance residual %d\n"},
    {"\nvariance component for height dif %15.6lf\n", "sigma a posteriori for height dif %15.6lf\n",
     "\nProblem with covariance of height d. residual %d\n"},
    {"\nvariance component for horizontal %15.6lf\n", "sigma a posteriori for horizontal %15.6lf\n",
     "\nProblem with covariance of horizontal residual %d\n"},
    {"\nvariance component for vertical   %15.6lf\n", "sigma a posteriori for vertical   %15.6lf\n",
     "\nProblem with covariance of vertical residual %d\n"},
    {"\nvariance component for photo      %15.6lf\n", "sigma a posteriori for photo      %15.6lf\n",
     "\nProblem with covariance of xpix residual %d\n"},
};

}  // namespace

// Turns exceptions into return codes: the helper advances stage as it works, so the message and
// code belong to the step that failed. A result of 0 also covers a run without degrees of freedom.
int solution::inversion() {
  failure_stage stage{"the inversion of the normal matrix", -5};
  try {
    return invert_and_test(stage);
  } catch (const std::exception& failure) {
    // A record half filled would pass for the statistics of the run.
    if (stats) *stats = run_statistics{};
    return stop_after(failure, stage);
  }
}

int solution::invert_and_test(failure_stage& stage) {
  if (feedback) feedback->feedback("Start inversion...");
  if (inverse_normal() != 0) {
    listing_printf(listing, "\nProgram stops in inverse\n");
    finish();
    return -5;
  }
  // Set as soon as the inverse exists, since the export depends on it; stop_after() clears it
  // again if a later step throws.
  inverted = true;
  stage = {"the statistics", -1};
  // Pure error propagation has no residuals to estimate a variance from, so the standard
  // deviations keep the factor 1.
  if (istat == -2) {
    standard_deviations(1.0);
    if (conmode == 1 || conmode == 3) writeQcon();
    finish();
    return 0;
  }

  // Each image observation carries two coordinates.
  const double counts[solution_kind_count] = {double(ndist), double(ndifh), double(ndir1),
                                              double(ndir2), 2.0 * nobsuv};
  const double factors[solution_kind_count] = {sigma_dist, sigma_difh, sigma_dir1, sigma_dir2,
                                               sigma_photo};
  double weighted = 0.0, observations = 0.0;
  for (int k = 0; k < solution_kind_count; ++k) {
    // Forms the mean square of the a-priori factors, weighted by observation count: three
    // distances with factor 1 and one height difference with factor 3 give (3 + 9) / 4 = 3, so s0
    // is about 1.732.
    weighted += counts[k] * factors[k] * factors[k];
    observations += counts[k];
  }
  // Without observations there is nothing to average: the combined sigma stays.
  if (observations > 0.0) s0 = std::sqrt(weighted / observations);

  double dofc = 0.0;
  double components[solution_kind_count] = {};
  // Has to run before variances(), which needs the weighted square sum, the redundancy and the
  // components filled here.
  const double vpv = residual_covariances(dofc, components);
  const double sigma = variances(vpv, dofc, components);
  // An exact comparison works because a real result is a square root and cannot be negative.
  if (sigma == -1.0) {
    if (feedback) feedback->feedback("      No degree of freedom -> no use of statistics");
    standard_deviations(1.0);
    finish();
    return 0;
  }
  if (feedback) feedback->feedback(format_text("      Sigma a posteriori %16.7lf", sigma).c_str());

  // Limits the classes to the rounded-down redundancy, but to no fewer than 3. The added 0.1
  // absorbs rounding: 7.98 counts as 8, so 20 requested classes become 8.
  nclass = std::max(3, std::min(nclass, static_cast<int>(dofc + 0.1)));
  // The tables are sized by nclass, so this must follow the limiting above.
  if (statalloc() != 0) {
    if (feedback) feedback->feedback("statalloc () - memory allocation failed");
    finish();
    return -1;
  }
  residual_tables(sigma, dofc);
  standard_deviations(sigma);
  if (conmode == 1 || conmode == 3) writeQcon();
  finish();
  return 0;
}

double solution::residual_covariances(double& dofc, double components[solution_kind_count]) {
  double vpv = 0.0;
  dofc = 0.0;
  for (int k = 0; k < solution_kind_count; ++k) {
    const solution_kind kind = static_cast<solution_kind>(k);
    // A kind without rows keeps the zero component set by the caller.
    if (residual_rows(kind) > 0) components[k] = residual_covariance(kind, vpv, dofc);
  }
  return vpv;
}

// Fills residuals and their sigmas for one kind, adds its sums to the run totals and returns its
// variance component.
double solution::residual_covariance(solution_kind kind, double& vpv, double& redundancy) {
  double type_vpv = 0.0, type_redundancy = 0.0;
  // A row that the geometry leaves out has no residual to speak of.
  for (int i = 0; i < residual_rows(kind); ++i) {
    engine_observation& o = residual_observation(kind, i);
    o.res = o.sres = 0.0;
  }
  // Each visited row arrives already weighted, with its coefficients in a, ia, b and ib. The
  // cofactor has to be computed inside the callback, while that row is still the current one.
  visit_rows(kind, [&](int i, double p, double l) {
    engine_observation& o = residual_observation(kind, i);
    // Dividing by the weight brings the residual back to the unit of the observation; the square
    // sum uses the weighted l.
    o.res = l / p;
    type_vpv += l * l;
    // Image rows are in pixels, so the cofactor and the residual's sigma are too.
    double q = residual_cofactor(ia[0], ib[0], p);
    // Rounding can push the cofactor of a barely controlled observation to zero or slightly below;
    // it is set to zero so that the root stays defined.
    if (q < 1e-14) {
      if (debug) {
        // Image rows alternate x and y, so row 7 is the y coordinate of observation 3.
        if (kind == kind_image && i % 2 == 1)
          listing_printf(listing, "\nProblem with covariance of ypix residual %d\n", i / 2);
        else
          listing_printf(listing, texts[kind].cofactor_problem, kind == kind_image ? i / 2 : i);
      }
      q = 0.0;
    }
    // q * p * p is the row's share of the redundancy, a number near 0 for an uncontrolled
    // observation and near 1 for a well controlled one.
    type_redundancy += q * p * p;
    o.sres = std::sqrt(q);
  });

  vpv += type_vpv;
  redundancy += type_redundancy;
  // With square sum 12 and redundancy 8 the component is 1.5. A redundancy near zero would blow up
  // the quotient, so the plain sum is returned.
  return std::fabs(type_redundancy) > 1e-7 ? type_vpv / type_redundancy : type_vpv;
}

// Propagates the inverse through the current row and subtracts the result from the row's unit
// variance. Only the coefficients present are used, so the cost grows with the square of their
// number, not with the size of the matrix.
double solution::residual_cofactor(int ncoef, int nother_coef, double p) const {
  const cofactor_matrix q = cofactors();
  int unknown[sizeof a / sizeof a[0] + sizeof b / sizeof b[0]];
  double coefficient[sizeof unknown / sizeof unknown[0]];
  int m = 0;
  for (int k = 1; k <= ncoef; ++k) unknown[m] = ia[k], coefficient[m++] = a[k];
  // Indices in ib count from the first non-coordinate unknown, whereas the cofactor matrix numbers
  // all unknowns in one series.
  for (int k = 1; k <= nother_coef; ++k) unknown[m] = ncoord + ib[k], coefficient[m++] = b[k];
  double propagated = 0.0;
  for (int j = 0; j < m; ++j)
    for (int k = 0; k < m; ++k) propagated += coefficient[j] * coefficient[k] * q(unknown[j], unknown[k]);
  // With p = 2 and a propagated part of 0.36 the cofactor is 0.64 / 4 = 0.16, a residual sigma of
  // 0.4.
  return (1.0 - propagated) / (p * p);
}

double solution::variances(double vpv, double dofc, const double components[solution_kind_count]) {
  // Rows that the geometry left out or that weigh nothing carry no information.
  const int nu = ndist + ndifh + ndir1 + ndir2 + nspecial + 2 * nobsuv -
                 (ncoord + nother - ndatum) - skipped_rows() - weightless_rows();
  // 20 distances, 12 coordinate unknowns and ndatum 3 leave 20 - 9 = 11. Below 1 the division by
  // nu further down makes no sense, and -1.0 tells the caller so.
  if (nu < 1) {
    listing_printf(listing, "\n\nvariances: no degree of freedom -> no use of statistics\n");
    return -1.0;
  }
  // dofc is summed from the residual cofactors while nu is counted, so a gap above 1 is worth
  // listing when debugging.
  if (debug > 1 && std::fabs(dofc - nu) > 1.0) {
    listing_printf(listing, "\nvariances: dofc = %7.1lf\n", dofc);
    listing_printf(listing, "             nu = %d\n", nu);
  }
  stderr_stat_messages messages;
  const double tail = chi2_tail(nu, vpv / s0 / s0, messages);
  // level is a percentage: 95 gives alpha 0.05, with two-tailed limits of 0.025 and 0.975.
  const double alpha = 1.0 - level / 100.0;
  listing_printf(listing, "\n");
  const int one_tailed = tail <= alpha ? -1 : 1;
  listing_printf(listing, one_tailed < 0
                              ? "Fail the one-tailed test on the estimated variance factor\n"
                              : "Pass the one-tailed test on the estimated variance factor\n");
  listing_printf(listing, tail <= alpha / 2.0 || tail >= 1.0 - alpha / 2.0
                              ? "Fail the two-tailed test on the estimated variance factor\n"
                              : "Pass the two-tailed test on the estimated variance factor\n");
  const double sigma = std::sqrt(vpv / nu);
  listing_printf(listing, "degree of freedom =%7d\n", nu);
  listing_printf(listing, "variance          =%14.6lf\n", vpv / nu);
  listing_printf(listing, "sig a priori      =%14.6lf\n", s0);
  listing_printf(listing, "sig a posteriori  =%14.6lf\n", sigma);
  if (stats) {
    stats->s0test = one_tailed;
    stats->dof = nu;
    stats->s0post = sigma;
  }

  // Here the counts only tell which kinds exist, so image observations are not doubled.
  const int counts[solution_kind_count] = {ndist, ndifh, ndir1, ndir2, nobsuv};
  const double factors[solution_kind_count] = {sigma_dist, sigma_difh, sigma_dir1, sigma_dir2,
                                               sigma_photo};
  for (int k = 0; k < solution_kind_count; ++k) {
    if (counts[k] < 1) continue;
    const double type_sigma = std::sqrt(components[k]);
    listing_printf(listing, texts[k].component, components[k]);
    listing_printf(listing, "sigma a priori                    %15.6lf\n", factors[k]);
    listing_printf(listing, texts[k].sigma, type_sigma);
    if (stats) stats->types[k].s0post = type_sigma;
  }
  return sigma;
}

int solution::statalloc() {
  try {
    // The probabilities are derived from the limits, so the limits come first.
    class_limit = class_limits(nclass, half_range);
    class_probability = class_probabilities(class_limit);
    class_count_all.assign(nclass, 0);
    const int counts[4] = {ndist, ndifh, ndir1, ndir2};
    for (int k = 0; k < 4; ++k) {
      // Clearing first removes the table of a kind that has no observations now.
      class_count[k].clear();
      if (counts[k] > 0) class_count[k].assign(nclass, 0);
    }
  } catch (const std::bad_alloc&) {
    return -6;
  }
  return 0;
}
