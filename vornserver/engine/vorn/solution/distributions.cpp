/*
 * Computes tail probabilities and quantiles of the normal, Student, tau, chi-square and Fisher
 * distributions. chi2_tail and the first two error functions rest on the incomplete gamma
 * function, student_tail and fisher_tail on the incomplete beta function, and both of those on
 * log_gamma. The quantiles use closed approximations and build on one another, from normal through
 * Student to tau. Bad arguments and missing convergence are passed to the stat_messages object,
 * and a value is still returned if that call comes back.
 */
#include "vorn/distributions.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr int ITMAX = 100;
constexpr double EPS = 3e-7;

// Near x = a both incomplete gamma expansions need about sqrt(a) terms, so a fixed
// 100 would cut off the chi-square tail of any network with more than a few hundred
// degrees of freedom. Where 100 terms suffice the result is unchanged.
int gamma_term_limit(double a) {
  // For a = 10000 this allows 100 + 10 * 100 = 1100 terms.
  return ITMAX + static_cast<int>(10.0 * std::sqrt(std::fabs(a)));
}

// exp(-x + a ln x - ln Gamma(a)), the factor shared by both incomplete gamma forms.
double gamma_prefactor(double a, double x) {
  return std::exp(-x + a * std::log(x) - log_gamma(a));
}

}  // namespace

void stderr_stat_messages::stat_error(std::string_view text) {
  // A string_view need not end in a null character, so the length is passed along.
  std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
}

// Lanczos approximation for x > 0. The denominators run from x to x + 5, so x = 0 would divide by
// zero.
double log_gamma(double x) {
  static constexpr double c[6] = {76.18009173,    -86.50532033,  24.01409822,
                                  -1.231739516,   0.00120858003, -0.536382e-5};
  const double y = x - 1.0;
  const double tmp = y + 5.5;
  double ser = 1.0;
  for (int j = 0; j < 6; ++j) ser += c[j] / (y + j + 1);
  return std::log(2.50662827465 * ser) - tmp + (y + 0.5) * std::log(tmp);
}

// Lower incomplete gamma P(a, x) by its power series, each term being the last one times x / (a +
// n). For a = 1, x = 1 the sum 1 + 1/2 + 1/6 + ... nears 1.71828, and the prefactor 0.36788 brings
// it to 0.632. x = 0 returns early because the prefactor takes log(x).
double GSER(double a, double x, stat_messages& messages) {
  if (x <= 0.0) {
    if (x < 0.0) messages.stat_error("x less than 0 in routine GSER");
    return 0.0;
  }
  double ap = a;
  double term = 1.0 / a;
  double sum = term;
  const int limit = gamma_term_limit(a);
  for (int n = 1; n <= limit; ++n) {
    ap += 1.0;
    term *= x / ap;
    sum += term;
    if (std::fabs(term) < std::fabs(sum) * EPS) return sum * gamma_prefactor(a, x);
  }
  // Without convergence the partial sum is still returned, after the message.
  messages.stat_error("a too large, ITMAX too small in routine GSER");
  return sum * gamma_prefactor(a, x);
}

double incgamma_cf(double a, double x, stat_messages& messages) {
  double a0 = 1.0, a1 = x, b0 = 0.0, b1 = 1.0, factor = 1.0;
  double g = 0.0, previous = 0.0;
  const int limit = gamma_term_limit(a);
  for (int n = 1; n <= limit; ++n) {
    const double an = n;
    const double ana = an - a;
    a0 = (a1 + a0 * ana) * factor;
    b0 = (b1 + b0 * ana) * factor;
    const double anf = an * factor;
    a1 = x * a0 + anf * a1;
    b1 = x * b0 + anf * b1;
    // A zero denominator has no reciprocal, so this pass keeps the old factor and g and skips the
    // test.
    if (a1 == 0.0) continue;
    // Renormalise so that the recurrence never overflows.
    factor = 1.0 / a1;
    g = b1 * factor;
    if (std::fabs((g - previous) / g) < EPS) return gamma_prefactor(a, x) * g;
    previous = g;
  }
  messages.stat_error("a too large, ITMAX too small in routine incgamma_cf");
  return gamma_prefactor(a, x) * g;
}

// The series converges fast below a + 1 and the fraction above it, so each side uses its own form
// and takes the complement where needed.
double GAMMP(double a, double x, stat_messages& messages) {
  if (x < 0.0 || a <= 0.0) messages.stat_error("Invalid arguments in routine GAMMP");
  if (x < a + 1.0) return GSER(a, x, messages);
  return 1.0 - incgamma_cf(a, x, messages);
}

double GAMMQ(double a, double x, stat_messages& messages) {
  if (x < 0.0 || a <= 0.0) messages.stat_error("Invalid arguments in routine GAMMQ");
  if (x < a + 1.0) return 1.0 - GSER(a, x, messages);
  // The far tail comes straight from the fraction; taking 1 - P there would lose its digits to
  // cancellation.
  return incgamma_cf(a, x, messages);
}

double error_function(double x, stat_messages& messages) {
  const double p = GAMMP(0.5, x * x, messages);
  return x >= 0.0 ? p : -p;
}

// For negative x the result lies between 1 and 2, hence 1 + P instead of Q.
double error_function_c(double x, stat_messages& messages) {
  return x >= 0.0 ? GAMMQ(0.5, x * x, messages) : 1.0 + GAMMP(0.5, x * x, messages);
}

// The fit holds for |x|; negative arguments use erfc(-z) = 2 - erfc(z).
double error_function_cheb(double x) {
  const double z = std::fabs(x);
  const double t = 1.0 / (1.0 + 0.5 * z);
  const double r =
      t * std::exp(-z * z - 1.26551223 +
                   t * (1.00002368 +
                        t * (0.37409196 +
                             t * (0.09678418 +
                                  t * (-0.18628806 +
                                       t * (0.27886807 +
                                            t * (-1.13520398 +
                                                 t * (1.48851587 +
                                                      t * (-0.82215223 + t * 0.17087277)))))))));
  return x >= 0.0 ? r : 2.0 - r;
}

double BETACF(double a, double b, double x, stat_messages& messages) {
  const double qab = a + b, qap = a + 1.0, qam = a - 1.0;
  double am = 1.0, bm = 1.0, az = 1.0;
  double bz = 1.0 - qab * x / qap;
  for (int m = 1; m <= ITMAX; ++m) {
    const double em = m;
    const double tem = em + em;
    // Even step, then odd step of the recurrence.
    double d = em * (b - em) * x / ((qam + tem) * (a + tem));
    const double ap = az + d * am;
    const double bp = bz + d * bm;
    d = -(a + em) * (qab + em) * x / ((a + tem) * (qap + tem));
    const double app = ap + d * az;
    const double bpp = bp + d * bz;
    const double previous = az;
    // Dividing by bpp keeps the recurrence in range and makes the new bz exactly 1.
    am = ap / bpp;
    bm = bp / bpp;
    az = app / bpp;
    bz = 1.0;
    if (std::fabs(az - previous) < EPS * std::fabs(az)) return az;
  }
  messages.stat_error("a or b too big or ITMAX too small in routine BETACF");
  // Unlike the gamma routines, this one drops the unfinished value and returns 0.
  return 0.0;
}

double BETAI(double a, double b, double x, stat_messages& messages) {
  if (x < 0.0 || x > 1.0) messages.stat_error("Bad x in routine BETAI");
  // The end points are handled apart because log(0) would appear; with bt = 0 the result becomes 0
  // at x = 0 and 1 at x = 1.
  const double bt =
      (x == 0.0 || x == 1.0)
          ? 0.0
          : std::exp(log_gamma(a + b) - log_gamma(a) - log_gamma(b) + a * std::log(x) +
                     b * std::log(1.0 - x));
  // The fraction converges fast only below this bound; above it the symmetry I(a, b, x) = 1 - I(b,
  // a, 1 - x) is used.
  if (x < (a + 1.0) / (a + b + 2.0)) return bt * BETACF(a, b, x, messages) / a;
  return 1.0 - bt * BETACF(b, a, 1.0 - x, messages) / b;
}

// Upper-tail quantile for 0 < p <= 0.5: p = 0.05 gives t = 2.448 and a result of about 1.645. The
// formula does not mirror itself for larger p.
double normal_quantile(double p) {
  const double t = std::sqrt(std::log(1.0 / (p * p)));
  return t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                 (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
}

// Expansion in powers of 1 / n around the normal quantile. For n = 10, p = 0.05 it adds 0.152 and
// 0.014 and smaller terms to 1.645, giving about 1.812. It gets poorer as n falls.
double student_quantile(double n, double p) {
  const double x = normal_quantile(p);
  const double x2 = x * x;
  const double x3 = x2 * x, x5 = x3 * x2, x7 = x5 * x2, x9 = x7 * x2;
  const double g1 = (x3 + x) / 4.0;
  const double g2 = (5.0 * x5 + 16.0 * x3 + 3.0 * x) / 96.0;
  const double g3 = (3.0 * x7 + 19.0 * x5 + 17.0 * x3 - 15.0 * x) / 384.0;
  const double g4 = (79.0 * x9 + 776.0 * x7 + 1482.0 * x5 - 1920.0 * x3 - 945.0 * x) / 92160.0;
  return x + g1 / n + g2 / (n * n) + g3 / (n * n * n) + g4 / (n * n * n * n);
}

// Turns a Student quantile with n - 1 degrees of freedom into tau, which stays below sqrt(n). The
// range of p is tested first, so p above 0.5 gives -1 even for n = 1.
double tau_quantile(int n, double p) {
  if (p > 0.5) return -1.0;
  if (n <= 1 || p <= 0.0) return 0.0;
  // One degree of freedom has this exact form, which avoids the expansion where it is weakest; p =
  // 0.05 gives about 1.397.
  if (n == 2) return std::sqrt(2.0) * std::sin((1.0 - 2.0 * p) * 3.1415926535898 / 2.0);
  const double t = student_quantile(n - 1, p);
  return t * std::sqrt(static_cast<double>(n)) / std::sqrt(n - 1 + t * t);
}

// Polynomial approximation of the upper tail for x >= 0; x = 0 gives 0.5.
double normal_tail(double x) {
  static constexpr double d[6] = {0.049867347,  0.0211410061, 0.0032776263,
                                  0.0000380036, 0.0000488906, 0.000005383};
  double sum = 1.0, power = 1.0;
  for (double coefficient : d) {
    power *= x;
    sum += coefficient * power;
  }
  return 0.5 * std::pow(sum, -16.0);
}

// One-sided tail. t enters squared, so its sign is lost, and t = 0 gives 0.5.
double student_tail(double n, double t, stat_messages& messages) {
  return BETAI(n / 2.0, 0.5, n / (n + t * t), messages) / 2.0;
}

// For n = 2, x = 2 this is Q(1, 1), about 0.368.
double chi2_tail(double n, double x, stat_messages& messages) {
  return GAMMQ(n / 2.0, x / 2.0, messages);
}

// m belongs to the numerator of F and n to the denominator; F = 0 gives 1 and a growing F drives
// the result towards 0.
double fisher_tail(double m, double n, double F, stat_messages& messages) {
  return BETAI(n / 2.0, m / 2.0, n / (n + m * F), messages);
}
