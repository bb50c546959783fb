#pragma once

// Distribution functions of the residual tests and the variance-factor tests.
//
// Each function keeps the classic approximation it is known by, with its
// constants, so that the critical values and probabilities in a listing can be
// reproduced by hand: incomplete gamma by series (tolerance 3e-7) and continued
// fraction, incomplete beta by its continued fraction, the normal quantile and
// tail by rational approximations (|error| < 4.5e-4 and < 1.5e-7), the Student
// quantile by its asymptotic expansion on the normal quantile.
//
// Functions that can meet doubtful arguments or an iteration limit report
// through a `stat_messages` channel and still return a defined value; none stops
// a computation.

#include <string_view>

// Receives the warnings of the distribution functions.
class stat_messages {
public:
  virtual void stat_error(std::string_view text) = 0;

protected:
  ~stat_messages() = default;
};

// Writes each warning and a newline to the process's standard error stream.
class stderr_stat_messages final : public stat_messages {
public:
  void stat_error(std::string_view text) override;
};

// ln Gamma(x), x > 0 (Lanczos, six terms; relative error about 2e-10).
double log_gamma(double x);

// Regularised P(a, x) by its series, for x < a + 1. Returns 0 for x <= 0 (with a
// warning when x < 0). After 100 + 10 sqrt(a) terms without convergence it warns
// and returns the value of the partial sum.
double GSER(double a, double x, stat_messages& messages);

// Regularised Q(a, x) by its continued fraction, for x >= a + 1. After
// 100 + 10 sqrt(a) steps without convergence it warns and returns the last approximant.
double incgamma_cf(double a, double x, stat_messages& messages);

// Regularised incomplete gamma functions P(a, x) and Q(a, x) = 1 - P(a, x);
// x >= 0, a > 0 (other arguments are reported and computed all the same).
double GAMMP(double a, double x, stat_messages& messages);
double GAMMQ(double a, double x, stat_messages& messages);

// erf x and erfc x through the incomplete gamma function.
double error_function(double x, stat_messages& messages);
double error_function_c(double x, stat_messages& messages);
// erfc x by a Chebyshev fit, fractional error below 1.2e-7.
double error_function_cheb(double x);

// Continued fraction of the incomplete beta function; 0 (with a warning) after
// 100 steps without convergence.
double BETACF(double a, double b, double x, stat_messages& messages);
// Regularised incomplete beta function I_x(a, b), 0 <= x <= 1.
double BETAI(double a, double b, double x, stat_messages& messages);

// x with upper-tail probability p of the standard normal distribution,
// 0 < p <= 0.5.
double normal_quantile(double p);
// Student t with n degrees of freedom and upper-tail probability p,
// 0 < p <= 0.5; least accurate for small n.
double student_quantile(double n, double p);
// Quantile of the tau distribution (a residual standardised by the a-posteriori
// sigma) with n degrees of freedom and upper-tail probability p: -1 for p > 0.5,
// 0 for n <= 1 or p <= 0, exact for n = 2.
double tau_quantile(int n, double p);
// Upper-tail probability of the standard normal distribution at x >= 0.
double normal_tail(double x);

// Upper-tail probabilities of Student t (n degrees of freedom), of chi-square
// (n degrees of freedom) and of F (m and n degrees of freedom).
double student_tail(double n, double t, stat_messages& messages);
double chi2_tail(double n, double x, stat_messages& messages);
double fisher_tail(double m, double n, double F, stat_messages& messages);
