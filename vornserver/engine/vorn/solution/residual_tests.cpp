/*
 * Tests residuals against critical values and sorts them into histogram classes, which are then
 * compared with the normal distribution. class_limits gives the class edges that the probabilities
 * and the class search both read, so one run must keep to the same limits and half_range.
 * test_residual yields a class and a set of flags; the flags can be turned into a number, marks or
 * totals, and goodness_of_fit judges the filled counts.
 */
#include "vorn/residual_tests.h"

#include <cmath>
#include <cstddef>

namespace {

// Class i - 1 of the first limit i at or above z: -1 at or below the lowest
// limit, -2 when z lies above every limit (a NaN included).
int class_search(double z, std::span<const double> limits) {
  for (std::size_t i = 0; i < limits.size(); ++i)
    if (z <= limits[i]) return static_cast<int>(i) - 1;
  return -2;
}

}  // namespace

// Only lower edges are returned: 10 classes over a half range of 5 give -5, -4 and so on up to 4,
// and the last class runs on to 5 without an entry. nclass must be at least 1.
std::vector<double> class_limits(int nclass, double half_range) {
  std::vector<double> limits(static_cast<std::size_t>(nclass));
  const double width = 2.0 * half_range / nclass;
  limits[0] = -half_range;
  for (std::size_t i = 1; i < limits.size(); ++i) limits[i] = limits[i - 1] + width;
  return limits;
}

std::vector<double> class_probabilities(std::span<const double> limits) {
  const std::size_t nclass = limits.size();
  std::vector<double> probabilities(nclass);
  auto tail = [&](std::size_t i) { return normal_tail(std::fabs(limits[i])); };
  for (std::size_t i = 0; i + 1 < nclass; ++i) {
    const double lower = limits[i], upper = limits[i + 1];
    if (upper * lower >= 0.0) {
      probabilities[i] = std::fabs(tail(i + 1) - tail(i));
    } else {
      // Summed limits need not meet zero exactly, so a class holding zero is
      // measured on each side of it rather than assumed symmetric.
      probabilities[i] = (0.5 - tail(i)) + (0.5 - tail(i + 1));
    }
  }
  // The top class has no upper edge in the list; with limits symmetric about zero it mirrors the
  // first.
  probabilities[nclass - 1] = probabilities[0];
  return probabilities;
}

residual_critical_values residual_critical(double level, double dofc) {
  const double alpha = 1.0 - level / 100.0;
  // Adding 0.1 before the cut keeps a value such as 6.9999999 at 7 degrees of freedom instead of
  // 6.
  const int nu = static_cast<int>(dofc + 0.1);
  // Level 95 leaves 0.025 on each side. The starred values divide that by dofc, so dofc 10 gives
  // 0.0025; dofc must not be zero.
  return {normal_quantile(alpha / 2.0), normal_quantile(alpha / 2.0 / dofc),
          tau_quantile(nu, alpha / 2.0), tau_quantile(nu, alpha / 2.0 / dofc)};
}

residual_test_result test_residual(double v, double sv, double s,
                                   const residual_critical_values& critical,
                                   std::span<const double> limits, double half_range) {
  const int nclass = static_cast<int>(limits.size());
  residual_test_result result{0, {}};
  double z = 0.0;
  // A residual whose sv is too small to divide by keeps z at 0 and goes to the middle class, index
  // 4 of 10.
  int found = (nclass - 1) / 2;
  if (sv > 1e-9) {
    const double ratio = v / sv;
    found = class_search(ratio, limits);
    z = std::fabs(ratio);
  }
  const double t = s > 1e-9 ? z / s : 0.0;
  residual_flags& flags = result.flags;
  flags.normal = z > critical.normal;
  flags.normal_star = z > critical.normal_star;
  flags.tau = t > critical.tau;
  flags.tau_star = t > critical.tau_star;
  if (found == -1) {
    flags.out_of_range = true;
    found = 0;
  } else if (found == -2) {
    found = nclass - 1;
    // Above the last lower edge lies the top class itself: with edges from -5 to 4, a ratio of 4.3
    // belongs there and only one beyond 5 is out of range.
    flags.out_of_range = z > half_range;
  }
  result.class_index = found;
  return result;
}

int residual_class(double z, std::span<const double> limits, double half_range) {
  const int found = class_search(z, limits);
  if (found == -1) return -9999;
  if (found == -2) return z > half_range ? 9999 : static_cast<int>(limits.size()) - 1;
  return found;
}

// Each flag is one decimal digit: normal and tau alone give 1010.
int flag_word(const residual_flags& flags) {
  return 10000 * flags.out_of_range + 1000 * flags.normal + 100 * flags.normal_star +
         10 * flags.tau + flags.tau_star;
}

std::array<char, 5> flag_marks(const residual_flags& flags) {
  auto mark = [](bool set, char c) { return set ? c : ' '; };
  return {mark(flags.out_of_range, '*'), mark(flags.normal, 'N'), mark(flags.normal_star, '*'),
          mark(flags.tau, 'T'), mark(flags.tau_star, '*')};
}

void count_flags(const residual_flags& flags, type_statistics& block) {
  block.nnorm += flags.normal;
  block.nnorm2 += flags.normal_star;
  block.ntau += flags.tau;
  block.ntau2 += flags.tau_star;
}

histogram_fit goodness_of_fit(std::span<const int> counts, std::span<const double> probabilities,
                              double level, stat_messages& messages) {
  histogram_fit fit;
  for (int count : counts) fit.n += count;
  fit.expected.resize(counts.size());
  for (std::size_t i = 0; i < counts.size(); ++i)
    fit.expected[i] = static_cast<int>(fit.n * probabilities[i] + 0.5);
  if (fit.n < 1) return fit;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (probabilities[i] <= 1e-5) continue;
    // chi2 uses the unrounded expectation: 40 residuals at probability 0.3413 give 13.652 here,
    // while fit.expected holds 14.
    const double expected = fit.n * probabilities[i];
    const double difference = counts[i] - expected;
    fit.chi2 += difference * difference / expected;
  }
  const int dof = static_cast<int>(counts.size()) - 2;
  fit.tail = chi2_tail(dof, fit.chi2, messages);
  fit.verdict = fit.tail < 1.0 - level / 100.0 ? -1 : 1;
  return fit;
}
