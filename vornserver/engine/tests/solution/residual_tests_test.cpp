/*
 * Tests the statistical judgement of standardised residuals, from the class limits to the verdict
 * on a histogram. class_limits gives the lower limits from which class_probabilities derives the
 * expected shares. test_residual sorts a residual into a class and sets five flags against the
 * values of residual_critical; these flags are then packed into a decimal word, printed as marks
 * or counted. goodness_of_fit finally compares class counts with the expected shares. Reference
 * values come from std::erfc, hand calculation or a fixed random sequence.
 */
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "recorded_messages.h"
#include "vorn/residual_tests.h"
#include "vorn/vorn.h"

namespace {

// The normal distribution function through std::erfc, independent of the functions under test.
double exact_below(double x) { return 0.5 * std::erfc(-x / std::numbers::sqrt2); }

TEST(ResidualClasses, TenClassesOverFiveAreSymmetricAndCoverTheRange) {
  const std::vector<double> limits = class_limits(10, 5.0);
  // Only lower limits are stored; the upper end of the last class is the range, 5, which callers
  // have to pass separately.
  const std::vector<double> expected_limits = {-5, -4, -3, -2, -1, 0, 1, 2, 3, 4};
  EXPECT_EQ(expected_limits, limits);
  const std::vector<double> p = class_probabilities(limits);
  ASSERT_EQ(10u, p.size());
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(p[i], p[9 - i], 1e-15) << i;
  // The shares are not normalised to one: the mass beyond 5 on both sides, about 5.7e-7, is
  // missing from the sum.
  EXPECT_NEAR(1.0 - 2.0 * normal_tail(5.0), std::accumulate(p.begin(), p.end(), 0.0), 1e-14);
  EXPECT_NEAR(exact_below(1.0) - 0.5, p[5], 2e-7);
  EXPECT_NEAR(exact_below(-4.0) - exact_below(-5.0), p[0], 2e-7);
}

// Three classes have limits -5, -1.67 and 1.67. The middle one straddles zero and has to receive
// about 0.904, which a formula assuming that zero is a limit would miss.
TEST(ResidualClasses, EveryClassCountProbabilityIsTheNormalMassBetweenItsLimits) {
  // Lowered class counts put zero inside a class (odd counts) or leave a limit a
  // rounding away from zero (six classes): each class still gets its own mass.
  for (int nclass = 3; nclass <= 10; ++nclass) {
    const std::vector<double> limits = class_limits(nclass, 5.0);
    const std::vector<double> p = class_probabilities(limits);
    double sum = 0.0;
    for (int i = 0; i < nclass; ++i) {
      const double lower = limits[i];
      const double upper = i + 1 < nclass ? limits[i + 1] : 5.0;
      EXPECT_NEAR(exact_below(upper) - exact_below(lower), p[i], 4e-7)
          << nclass << " classes, class " << i;
      sum += p[i];
    }
    EXPECT_NEAR(1.0 - 2.0 * normal_tail(5.0), sum, 1e-12) << nclass;
  }
}

TEST(ResidualTest, ClassesAndFlagsOfStandardisedResiduals) {
  const std::vector<double> limits = class_limits(10, 5.0);
  // At 95 % each tail holds 0.025, hence 1.96 for the plain normal test. The starred values divide
  // that tail by the 20 degrees of freedom and are therefore stricter.
  const residual_critical_values k = residual_critical(95.0, 20.0);
  EXPECT_NEAR(1.960395, k.normal, 1e-6);
  EXPECT_NEAR(normal_quantile(0.025 / 20.0), k.normal_star, 1e-12);
  EXPECT_NEAR(tau_quantile(20, 0.025), k.tau, 1e-12);
  EXPECT_NEAR(tau_quantile(20, 0.025 / 20.0), k.tau_star, 1e-12);
  // The word reads, from the left: out of range, N, N*, T, T*. In the sixth case z = 0.25 / 0.1 =
  // 2.5 passes 1.96, but the tau value 2.5 / 1.5 = 1.67 stays below its limit, so only N is set.
  // In the last case 3.0 is just short of the N* limit of about 3.02.
  const struct {
    double v, sv, s;
    int cls;
    int word;
  } cases[] = {
      {-4.0, 1.0, 1.0, 0, 1111},    // on a limit: the class below it
      {4.5, 1.0, 1.0, 9, 1111},     // above the last limit, inside the range
      {5.5, 1.0, 1.0, 9, 11111},    // beyond the range
      {-5.0, 1.0, 1.0, 0, 11111},   // at the lowest limit
      {0.25, 0.1, 1.0, 7, 1010},    // z = 2.5: N and T at the plain level only
      {0.25, 0.1, 1.5, 7, 1000},    // the tau test divides by the sigma a posteriori
      {-1.5, 1.0, 1.0, 3, 0},
      {2.0, 1e-9, 1.0, 4, 0},       // practically fixed: the middle class, no flag
      {3.0, 1.0, 1e-9, 7, 1000},    // no sigma a posteriori: no tau flag
  };
  for (const auto& c : cases) {
    const residual_test_result r = test_residual(c.v, c.sv, c.s, k, limits, 5.0);
    EXPECT_EQ(c.cls, r.class_index) << c.v << " " << c.sv << " " << c.s;
    EXPECT_EQ(c.word, flag_word(r.flags)) << c.v << " " << c.sv << " " << c.s;
  }
}

// A value on a limit belongs to the class below it, so 4.0 gives 8 and 0.0 gives 4. For the same
// reason -5.0 is already outside (-9999) while 5.0 still falls in class 9.
TEST(ResidualClass, WordsOfStandardisedResidualsWithoutStatistics) {
  const std::vector<double> limits = class_limits(10, 5.0);
  const struct {
    double z;
    int word;
  } cases[] = {{-6.0, -9999}, {-5.0, -9999}, {-4.5, 0}, {-4.0, 0}, {-3.5, 1}, {0.0, 4},
               {0.2, 5},      {2.5, 7},      {4.0, 8},  {4.5, 9},  {5.0, 9},  {6.0, 9999}};
  for (const auto& c : cases) EXPECT_EQ(c.word, residual_class(c.z, limits, 5.0)) << c.z;
}

// The critical tau values are 0 here, and the comparison is strict: 1e-4 sets T and T* (word 11),
// an exact zero sets nothing.
TEST(ResidualTest, OneDegreeOfFreedomFlagsEveryNonZeroResidualByTau) {
  const std::vector<double> limits = class_limits(10, 5.0);
  const residual_critical_values k = residual_critical(95.0, 1.0);
  EXPECT_EQ(0.0, k.tau);
  EXPECT_EQ(0.0, k.tau_star);
  EXPECT_EQ(11, flag_word(test_residual(1e-4, 1.0, 1.0, k, limits, 5.0).flags));
  EXPECT_EQ(0, flag_word(test_residual(0.0, 1.0, 1.0, k, limits, 5.0).flags));
}

TEST(ResidualFlags, WordDigitsMarksAndCountsFollowTheFiveFlags) {
  // Runs through all 32 flag combinations, the highest bit standing for the leftmost digit. Bits
  // 26 = 16 + 8 + 2 give 11010. Packing and flagdecode have to agree on this order, since both
  // sides are checked against the same flags.
  for (int bits = 0; bits < 32; ++bits) {
    const residual_flags flags{(bits & 16) != 0, (bits & 8) != 0, (bits & 4) != 0,
                               (bits & 2) != 0, (bits & 1) != 0};
    int decoded[5];
    vorn::flagdecode(flag_word(flags), decoded[0], decoded[1], decoded[2], decoded[3],
                     decoded[4]);
    const bool set[5] = {flags.out_of_range, flags.normal, flags.normal_star, flags.tau,
                         flags.tau_star};
    const std::array<char, 5> marks = flag_marks(flags);
    const char symbol[5] = {'*', 'N', '*', 'T', '*'};
    for (int d = 0; d < 5; ++d) {
      EXPECT_EQ(set[d] ? 1 : 0, decoded[d]) << bits << " digit " << d;
      EXPECT_EQ(set[d] ? symbol[d] : ' ', marks[d]) << bits << " digit " << d;
    }
  }
  residual_flags flags;
  flags.out_of_range = flags.normal = flags.tau = true;
  EXPECT_EQ(11010, flag_word(flags));
  type_statistics block{};
  // Counts add up over calls, so the block has to start at zero. The second set has T* without T,
  // which shows that each counter follows its own flag.
  count_flags(flags, block);
  count_flags({false, true, true, false, true}, block);
  EXPECT_EQ(2, block.nnorm);
  EXPECT_EQ(1, block.nnorm2);
  EXPECT_EQ(1, block.ntau);
  EXPECT_EQ(1, block.ntau2);
}

TEST(GoodnessOfFit, HandWorkedStatisticUsesCountsAndTheUpperTail) {
  recorded_messages messages;
  // Three classes, 1 degree of freedom: chi2 tail = erfc(sqrt(X / 2)).
  const std::vector<double> p = {0.25, 0.5, 0.25};
  // The 95 % limit for one degree of freedom is 3.84, so 1.5 passes (tail about 0.22) and 12 fails
  // (tail about 0.0005).
  const struct {
    std::vector<int> counts;
    double chi2;
    int verdict;
  } cases[] = {{{25, 50, 25}, 0.0, 1},
               // (30-25)^2/25 + (45-50)^2/50 + (25-25)^2/25 = 1.5
               {{30, 45, 25}, 1.5, 1},
               // (40-25)^2/25 + (40-50)^2/50 + (20-25)^2/25 = 12
               {{40, 40, 20}, 12.0, -1}};
  for (const auto& c : cases) {
    const histogram_fit fit = goodness_of_fit(c.counts, p, 95.0, messages);
    EXPECT_EQ(100, fit.n);
    EXPECT_EQ((std::vector<int>{25, 50, 25}), fit.expected);
    EXPECT_NEAR(c.chi2, fit.chi2, 1e-12);
    EXPECT_NEAR(std::erfc(std::sqrt(c.chi2 / 2)), fit.tail, 1e-6);
    EXPECT_EQ(c.verdict, fit.verdict) << c.chi2;
  }
  // Without residuals there is nothing to judge: the verdict is 0, neither pass nor fail, and no
  // warning is issued.
  const histogram_fit empty = goodness_of_fit(std::vector<int>{0, 0, 0}, p, 95.0, messages);
  EXPECT_EQ(0, empty.verdict);
  EXPECT_TRUE(messages.texts.empty());
}

TEST(GoodnessOfFit, NormalResidualsPassAndTooWideOnesFail) {
  // Standard normal residuals by Box-Muller from a fixed-seed engine, whose
  // output sequence the standard fixes.
  std::mt19937_64 engine(20261213);
  // The upper 53 bits fill a double exactly, and the added half keeps the result above zero, so
  // the logarithm below stays finite.
  auto uniform = [&] { return (static_cast<double>(engine() >> 11) + 0.5) * 0x1p-53; };
  std::vector<double> z(4000);
  for (std::size_t i = 0; i < z.size(); i += 2) {
    // The radius is drawn before the angle because declarators are evaluated in order, which keeps
    // the sequence reproducible.
    const double radius = std::sqrt(-2.0 * std::log(uniform())), angle = 2 * std::numbers::pi * uniform();
    z[i] = radius * std::cos(angle);
    z[i + 1] = radius * std::sin(angle);
  }
  const std::vector<double> limits = class_limits(10, 5.0);
  const std::vector<double> p = class_probabilities(limits);
  const residual_critical_values k = residual_critical(95.0, z.size());
  recorded_messages messages;
  // The same sample serves twice; stretching it by 1.3 moves residuals from the middle to the
  // outer classes, and the verdict has to turn.
  for (double scale : {1.0, 1.3}) {
    std::vector<int> counts(10, 0);
    // Values beyond the range are put in the first or last class, so the index always fits the ten
    // counters and fit.n equals the sample size.
    for (double value : z) ++counts[test_residual(scale * value, 1.0, 1.0, k, limits, 5.0).class_index];
    const histogram_fit fit = goodness_of_fit(counts, p, 95.0, messages);
    EXPECT_EQ(static_cast<int>(z.size()), fit.n);
    EXPECT_EQ(scale == 1.0 ? 1 : -1, fit.verdict) << scale << " chi2 " << fit.chi2;
  }
  EXPECT_TRUE(messages.texts.empty());
}

}  // namespace
