/*
 * Compares the statistical tail, quantile and special functions with values found another way:
 * closed forms, the standard library, tables and numerical integration. Where a quantile has no
 * simple reference, solve_decreasing inverts a reference tail by bisection; for tau that tail is
 * itself a simpson integral of the density. Routines that iterate or check arguments report
 * through a message sink, so regular cases must also leave the recorder empty, while doubtful ones
 * must leave a fixed text. Tolerances follow each approximation's own accuracy, not machine
 * precision.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

#include <gtest/gtest.h>

#include "recorded_messages.h"
#include "vorn/distributions.h"

namespace {

using std::numbers::pi;

// Composite Simpson rule with n (even) intervals.
double simpson(const std::function<double(double)>& f, double a, double b, int n = 20000) {
  // n must be even for the weights to run 1, 4, 2, ..., 4, 1; equal bounds give h = 0 and thus 0.
  const double h = (b - a) / n;
  double sum = f(a) + f(b);
  for (int i = 1; i < n; ++i) sum += f(a + i * h) * (i % 2 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

// x in [lo, hi] where the decreasing function tail(x) equals p.
double solve_decreasing(const std::function<double(double)>& tail, double p, double lo,
                        double hi) {
  // The root must lie in [lo, hi], otherwise the result drifts to one of the bounds. Sixty
  // halvings shrink a bracket of 40 to about 3.5e-17, so no stopping rule is needed.
  for (int i = 0; i < 60; ++i) {
    const double mid = (lo + hi) / 2.0;
    (tail(mid) > p ? lo : hi) = mid;
  }
  return (lo + hi) / 2.0;
}

// Taking erfc directly keeps the digits of small tails such as 1e-8, which 1 - erf would lose by
// cancellation.
double exact_normal_tail(double x) { return 0.5 * std::erfc(x / std::numbers::sqrt2); }

// Upper tail of the tau distribution with n >= 3 degrees of freedom, integrating
// its density c (1 - t^2 / n)^((n - 3) / 2) on |t| < sqrt(n).
double exact_tau_tail(int n, double c) {
  // The difference of logarithms keeps the ratio finite even where the gamma function itself would
  // overflow. For n = 3 the density is constant, 1 / (2 sqrt 3) = 0.2887, and the tail from 0 is
  // 0.5.
  const double norm = std::exp(std::lgamma(n / 2.0) - std::lgamma((n - 1) / 2.0)) /
                      std::sqrt(n * pi);
  // Below n = 3 the exponent turns negative and the density is infinite here, which the
  // integration could not handle.
  const double end = std::sqrt(static_cast<double>(n));
  if (c >= end) return 0.0;
  // The end point may round to just beyond the support.
  return simpson(
      [&](double t) { return norm * std::pow(std::max(0.0, 1.0 - t * t / n), (n - 3) / 2.0); }, c,
      end);
}

TEST(Distributions, LogGammaMatchesTheLibraryWithinTheLanczosAccuracy) {
  // 171 is close to the largest argument whose gamma function still fits a double; its logarithm
  // is about 707, so the absolute tolerance is strictest there.
  for (double x : {0.5, 1.0, 1.5, 2.5, 5.0, 10.3, 50.0, 171.0})
    EXPECT_NEAR(std::lgamma(x), log_gamma(x), 1e-9) << x;
}

TEST(Distributions, IncompleteGammaMatchesClosedFormsOnBothSidesOfTheSwitch) {
  recorded_messages messages;
  // Q(n, x) of an integer n is the Poisson sum e^-x sum_{k<n} x^k / k!;
  // Q(1/2, x) = erfc(sqrt x) and Q(a + 1, x) = Q(a, x) + x^a e^-x / Gamma(a + 1).
  auto poisson = [](int n, double x) {
    // term is derived from its predecessor, so no factorial is formed. For n = 3, x = 1.2 the sum
    // is 0.3012 (1 + 1.2 + 0.72) = 0.8795.
    double term = std::exp(-x), sum = 0.0;
    for (int k = 0; k < n; ++k) {
      sum += term;
      term *= x / (k + 1);
    }
    return sum;
  };
  auto half_integer = [](double a, double x) {
    // Starts at Q(1/2, x) and climbs by the recurrence: a = 3.5 adds the terms for b = 0.5, 1.5
    // and 2.5, a = 0.5 adds none. Halves are exact in binary, so b < a ends on the right step.
    double q = std::erfc(std::sqrt(x));
    for (double b = 0.5; b < a; b += 1.0) q += std::exp(b * std::log(x) - x - std::lgamma(b + 1));
    return q;
  };
  const struct {
    double a, x, q;
  } cases[] = {{1, 0.3, poisson(1, 0.3)},        {3, 1.2, poisson(3, 1.2)},
               {3, 7.5, poisson(3, 7.5)},        {10, 4.0, poisson(10, 4.0)},
               {10, 25.0, poisson(10, 25.0)},    {0.5, 0.2, half_integer(0.5, 0.2)},
               {0.5, 3.0, half_integer(0.5, 3.0)}, {3.5, 2.0, half_integer(3.5, 2.0)},
               {3.5, 9.0, half_integer(3.5, 9.0)}, {7.5, 8.4, half_integer(7.5, 8.4)}};
  for (const auto& c : cases) {
    EXPECT_NEAR(c.q, GAMMQ(c.a, c.x, messages), 1e-6) << c.a << " " << c.x;
    EXPECT_NEAR(1.0 - c.q, GAMMP(c.a, c.x, messages), 1e-6) << c.a << " " << c.x;
  }
  EXPECT_EQ(0.0, GAMMP(2.0, 0.0, messages));
  EXPECT_TRUE(messages.texts.empty());
}

TEST(Distributions, ErrorFunctionsMatchTheLibrary) {
  recorded_messages messages;
  for (double x : {-2.5, -0.7, 0.0, 0.3, 1.0, 2.2, 4.0}) {
    EXPECT_NEAR(std::erf(x), error_function(x, messages), 1e-6) << x;
    EXPECT_NEAR(std::erfc(x), error_function_c(x, messages), 1e-6) << x;
    // The ratio tests the relative error: erfc(4) is about 1.5e-8, so an absolute tolerance of
    // 1e-6 would accept even 0.
    EXPECT_NEAR(1.0, error_function_cheb(x) / std::erfc(x), 1.2e-7) << x;
  }
  EXPECT_TRUE(messages.texts.empty());
}

TEST(Distributions, IncompleteBetaMatchesClosedFormsAndIntegration) {
  recorded_messages messages;
  // A density without singular ends, integrated for the general case.
  auto integrated = [](double a, double b, double x) {
    const double norm = std::exp(std::lgamma(a + b) - std::lgamma(a) - std::lgamma(b));
    return simpson([&](double t) { return norm * std::pow(t, a - 1) * std::pow(1 - t, b - 1); },
                   0.0, x);
  };
  // b = 1 gives x^a, a = 1 gives 1 - (1 - x)^b, and a = b = 1/2 the arcsine law, whose density is
  // infinite at both ends and so is not integrated. The last two rows pin the ends of the range.
  const struct {
    double a, b, x, value;
  } cases[] = {{2.5, 1.0, 0.3, std::pow(0.3, 2.5)},
               {2.5, 1.0, 0.9, std::pow(0.9, 2.5)},
               {1.0, 4.0, 0.2, 1.0 - std::pow(0.8, 4.0)},
               {1.0, 4.0, 0.7, 1.0 - std::pow(0.3, 4.0)},
               {0.5, 0.5, 0.1, 2.0 / pi * std::asin(std::sqrt(0.1))},
               {0.5, 0.5, 0.8, 2.0 / pi * std::asin(std::sqrt(0.8))},
               {2.5, 3.5, 0.25, integrated(2.5, 3.5, 0.25)},
               {2.5, 3.5, 0.6, integrated(2.5, 3.5, 0.6)},
               {3.0, 2.0, 0.0, 0.0},
               {3.0, 2.0, 1.0, 1.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(c.value, BETAI(c.a, c.b, c.x, messages), 1e-6) << c.a << " " << c.b << " " << c.x;
  EXPECT_TRUE(messages.texts.empty());
}

TEST(Distributions, TailProbabilitiesMatchIndependentValues) {
  recorded_messages messages;
  // The 5 % point of chi-square with 10 degrees of freedom from the tables.
  EXPECT_NEAR(0.050, chi2_tail(10, 18.307, messages), 1e-5);
  for (double x : {0.5, 2.0, 9.0}) {
    EXPECT_NEAR(std::exp(-x / 2), chi2_tail(2, x, messages), 1e-6) << x;
    EXPECT_NEAR(std::erfc(std::sqrt(x / 2)), chi2_tail(1, x, messages), 1e-6) << x;
  }
  // One degree of freedom is the Cauchy distribution, two have an algebraic tail; t = 0 must give
  // one half in both.
  for (double t : {0.0, 0.4, 1.5, 6.0}) {
    EXPECT_NEAR(0.5 - std::atan(t) / pi, student_tail(1, t, messages), 1e-6) << t;
    EXPECT_NEAR(0.5 * (1 - t / std::sqrt(2 + t * t)), student_tail(2, t, messages), 1e-6) << t;
  }
  // With 2 and m degrees of freedom the tail is (1 + 2F / m)^(-m / 2), here m = 7; exchanging the
  // two would fail at F = 1, where the tail is 0.415 one way and 0.585 the other.
  for (double F : {0.3, 1.0, 4.5})
    EXPECT_NEAR(std::pow(1 + 2 * F / 7, -3.5), fisher_tail(2, 7, F, messages), 1e-6) << F;
  for (double x : {0.0, 0.3, 1.0, 1.96, 3.0, 4.5, 6.0})
    EXPECT_NEAR(exact_normal_tail(x), normal_tail(x), 1.5e-7) << x;
  EXPECT_TRUE(messages.texts.empty());
}

TEST(Distributions, NormalAndStudentQuantilesKeepTheirApproximationsAccuracy) {
  // Pins the approximation's own value: the exact quantile is 1.959964, a difference of 4.3e-4
  // that just fits the 4.5e-4 allowed below.
  EXPECT_NEAR(1.960395, normal_quantile(0.025), 1e-6);
  for (double p : {0.5, 0.25, 0.1, 0.05, 0.01, 1e-3, 1e-5, 1e-8}) {
    // For p = 0.5 the root is the lower bound itself: no midpoint has a tail above one half, so
    // only hi moves.
    const double exact = solve_decreasing(exact_normal_tail, p, 0.0, 40.0);
    EXPECT_NEAR(exact, normal_quantile(p), 4.5e-4) << p;
  }
  // Two degrees of freedom in closed form; larger ones from the tables. The
  // expansion carries the normal quantile's error and, being asymptotic, is
  // weakest for the fewest degrees of freedom.
  const struct {
    // p is the upper tail alone, so 0.025 belongs to the two-sided 5 % point. The first row is 1.9
    // / sqrt(0.195) = 4.3027.
    double n, p, t, tolerance;
  } cases[] = {{2, 0.025, 2 * 0.95 / std::sqrt(2 * (1 - 0.95 * 0.95)), 3.5e-2},
               {3, 0.025, 3.182446, 3e-3},
               {5, 0.025, 2.570582, 1e-3},
               {10, 0.05, 1.812461, 1e-3},
               {10, 0.025, 2.228139, 1e-3},
               {10, 0.005, 3.169273, 1e-3},
               {30, 0.025, 2.042272, 1e-3},
               {100, 0.025, 1.983972, 1e-3}};
  for (const auto& c : cases)
    EXPECT_NEAR(c.t, student_quantile(c.n, c.p), c.tolerance) << c.n << " " << c.p;
}

TEST(Distributions, TauQuantileMatchesTheIntegratedTauDistribution) {
  // Two degrees of freedom: tau^2 / 2 follows the arcsine law, so the formula is exact.
  for (double p : {0.025, 0.1, 0.4}) {
    // For p = 0.025 this is 1.41421 sin(85.5 degrees) = 1.4099, just inside the bound sqrt(2) of
    // the distribution.
    const double exact = std::sqrt(2.0) * std::sin((1 - 2 * p) * pi / 2);
    EXPECT_NEAR(exact, tau_quantile(2, p), 1e-12) << p;
  }
  const struct {
    int n;
    double p, tolerance;
  } cases[] = {{3, 0.025, 2e-3}, {5, 0.025, 1e-3},   {10, 0.025, 1e-3},
               {10, 0.001, 1e-3}, {50, 0.0005, 1e-3}, {200, 0.025, 1e-3}};
  for (const auto& c : cases) {
    // The support ends at sqrt(n), so the tail falls from 0.5 to 0 over the bracket. Each of the
    // 60 steps integrates anew, which makes this the costly part of the test.
    const double exact = solve_decreasing([&](double x) { return exact_tau_tail(c.n, x); }, c.p,
                                          0.0, std::sqrt(static_cast<double>(c.n)));
    EXPECT_NEAR(exact, tau_quantile(c.n, c.p), c.tolerance) << c.n << " " << c.p;
  }
  // tau_quantile has no message sink, so these arguments show only in the return value: -1 for p =
  // 0.6, 0 for one degree of freedom or p = 0.
  EXPECT_EQ(-1.0, tau_quantile(10, 0.6));
  EXPECT_EQ(0.0, tau_quantile(1, 0.025));
  EXPECT_EQ(0.0, tau_quantile(10, 0.0));
}

TEST(Distributions, ChiSquareTailOfLargeNetworksConverges) {
  // Large degrees of freedom need far more than 100 terms near x = n; the
  // Wilson-Hilferty approximation is accurate to about 1e-4 there.
  const auto wilson_hilferty = [](double n, double x) {
    // The cube root of x / n is nearly normal with mean 1 - v and variance v. For x = n = 500, v =
    // 4.44e-4 and the tail is taken at sqrt(v) = 0.0211, giving 0.4916.
    const double v = 2.0 / (9.0 * n);
    return exact_normal_tail((std::cbrt(x / n) - (1.0 - v)) / std::sqrt(v));
  };
  for (double n : {500.0, 5000.0, 20000.0}) {
    for (double ratio : {0.97, 1.0, 1.03}) {
      // A fresh recorder for each pair ties a warning to the n and x that caused it.
      recorded_messages messages;
      const double x = n * ratio;
      EXPECT_NEAR(wilson_hilferty(n, x), chi2_tail(n, x, messages), 1e-3) << n << " " << x;
      EXPECT_TRUE(messages.texts.empty()) << n << " " << x;
    }
  }
}

TEST(Distributions, IterationLimitsGiveAWarning) {
  // An argument that is not a number never meets the stopping rule.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // NaN also passes a check for x < 0, as comparisons with it are false, so the iteration limit
  // must give the one and only message.
  const struct {
    const char* name;
    std::function<double(stat_messages&)> call;
    const char* text;
  } cases[] = {{"series", [&](stat_messages& m) { return GSER(4.0, nan, m); },
                "a too large, ITMAX too small in routine GSER"},
               {"continued fraction", [&](stat_messages& m) { return incgamma_cf(4.0, nan, m); },
                "a too large, ITMAX too small in routine incgamma_cf"}};
  for (const auto& c : cases) {
    recorded_messages messages;
    c.call(messages);
    ASSERT_EQ(1u, messages.texts.size()) << c.name;
    EXPECT_EQ(c.text, messages.texts[0]) << c.name;
  }
}

TEST(Distributions, DoubtfulArgumentsAreReportedAndComputedAllTheSame) {
  // NAN marks a result that has no meaning to check.
  const struct {
    const char* text;
    std::function<double(stat_messages&)> call;
    double value;
  } cases[] = {
      {"x less than 0 in routine GSER", [](stat_messages& m) { return GSER(2, -1, m); }, 0.0},
      {"Invalid arguments in routine GAMMP", [](stat_messages& m) { return GAMMP(2, -0.5, m); },
       0.0},
      {"Invalid arguments in routine GAMMQ", [](stat_messages& m) { return GAMMQ(2, -0.5, m); },
       1.0},
      {"Bad x in routine BETAI", [](stat_messages& m) { return BETAI(2, 3, 1.5, m); }, NAN}};
  for (const auto& c : cases) {
    recorded_messages messages;
    const double value = c.call(messages);
    // NaN equals nothing, itself included, so comparing it would always fail; such a case checks
    // the message only.
    if (!std::isnan(c.value)) {
      EXPECT_EQ(c.value, value) << c.text;
    }
    // Must be an ASSERT, since the next line reads the first element. Further messages are
    // tolerated here.
    ASSERT_FALSE(messages.texts.empty()) << c.text;
    EXPECT_EQ(c.text, messages.texts[0]);
  }
}

TEST(Distributions, StandardErrorChannelWritesOneLinePerWarning) {
  stderr_stat_messages channel;
  testing::internal::CaptureStderr();
  EXPECT_EQ(0.0, GSER(2, -1, channel));
  // The line break comes from the channel: the text recorded for the same call has none.
  EXPECT_EQ("x less than 0 in routine GSER\n", testing::internal::GetCapturedStderr());
}

}  // namespace
