#pragma once

// Data snooping of residuals and the residual histograms of a run with
// statistics: class limits and their normal probabilities, the critical values
// of the normal and tau tests, the five flags of one residual with their flag
// word, and the chi-square goodness of fit of a histogram. The solver lists and
// stores what these compute.
//
// Residuals are classified by their standardised value z = v / sv on K classes
// over +-L (L the half range): class i holds (limit i, limit i + 1], the last
// class everything above limit K - 1, and values at or below -L fall into class 0.

#include <array>
#include <span>
#include <vector>

#include "vorn/distributions.h"
#include "vorn/records.h"

// The K class limits -L, -L + w, ..., w = 2L / K, each the previous plus w
// (K 10, L 5: -5, -4, ..., 4). K >= 1.
std::vector<double> class_limits(int nclass, double half_range);

// Probability of each class of `class_limits` under the standard normal
// distribution restricted to +-L: class i < K - 1 gets the mass between its
// limits, the last class that of class 0, its mirror image. They sum to
// 1 - 2 normal_tail(L). K >= 2.
std::vector<double> class_probabilities(std::span<const double> limits);

// Critical values of the residual tests at the confidence level (percent), with
// alpha = 1 - level / 100 and the total redundancy dofc >= 1.
struct residual_critical_values {
  double normal;       // k1, normal test at alpha / 2
  double normal_star;  // k2, normal test at alpha / 2 / dofc
  double tau;          // k3, tau test at alpha / 2 with (int)(dofc + 0.1) degrees of freedom
  double tau_star;     // k4, tau test at alpha / 2 / dofc
};
residual_critical_values residual_critical(double level, double dofc);

// The five flags of one residual, in the order of the flag word's digits.
struct residual_flags {
  bool out_of_range = false;  // |z| beyond the histogram range
  bool normal = false;        // "N": |z| above k1
  bool normal_star = false;   // "*": |z| above k2
  bool tau = false;           // "T": |z| / s above k3
  bool tau_star = false;      // "*": |z| / s above k4
};

struct residual_test_result {
  int class_index;  // 0 .. K - 1
  residual_flags flags;
};

// Classifies and flags residual v with standard deviation sv, s being the sigma a
// posteriori. A residual with sv <= 1e-9 (a practically fixed observation) goes
// to the middle class (K - 1) / 2 unflagged; s <= 1e-9 sets no tau flag.
residual_test_result test_residual(double v, double sv, double s,
                                   const residual_critical_values& critical,
                                   std::span<const double> limits, double half_range);

// Class word of a standardised residual z in a run without statistics: its class
// 0 .. K - 1, -9999 at or below -L, 9999 above L.
int residual_class(double z, std::span<const double> limits, double half_range);

// The flag word 10000 out-of-range + 1000 N + 100 normal star + 10 T + tau star,
// as vorn::flagdecode reads it back.
int flag_word(const residual_flags& flags);
// The listing marks: '*', 'N', '*', 'T', '*' for set flags, blanks otherwise.
std::array<char, 5> flag_marks(const residual_flags& flags);
// Adds the four test flags to the counts of a type's statistics block.
void count_flags(const residual_flags& flags, type_statistics& block);

// Chi-square goodness of fit of a histogram against the class probabilities,
// with K - 2 degrees of freedom.
struct histogram_fit {
  int n = 0;                  // residuals in the histogram: the sum of the counts
  std::vector<int> expected;  // expected count per class, n p rounded
  double chi2 = 0.0;          // sum of (count - n p)^2 / (n p) over classes with p > 1e-5
  double tail = 1.0;          // upper-tail probability of chi2
  int verdict = 0;            // 1 pass, -1 fail (tail below 1 - level / 100), 0 empty histogram
};
// counts and probabilities have one entry per class, K >= 3.
histogram_fit goodness_of_fit(std::span<const int> counts, std::span<const double> probabilities,
                              double level, stat_messages& messages);
