// Listing of the residuals with their test flags, and the residual histograms
// with their goodness of fit.

#include <span>

#include "project/listing.h"
#include "vorn/distributions.h"
#include "vorn/residual_tests.h"
#include "vorn/solution.h"

namespace {

struct table_texts {
  const char* heading;
  const char* histogram;
};
// Indexed by kind, so the order must match groups and counts in residual_tables and the values of
// solution_kind.
constexpr table_texts tables[4] = {
    {"\n\ndistance residuals\n", "\nhistogram of distance residuals\n"},
    {"\n\nheight differences residuals\n", "\nhistogram of height differences residuals\n"},
    {"\nhorizontal direction residuals\n", "\nhistogram of horizontal direction residuals\n"},
    {"\nvertical direction residuals\n", "\nhistogram of vertical direction residuals\n"},
};

// Writes the counts, the counts the normal distribution expects and the
// verdict of the chi-square test; returns the verdict (1 pass, -1 fail).
int list_histogram(std::FILE* listing, std::span<const int> counts,
                   std::span<const double> probabilities, double level) {
  stderr_stat_messages messages;
  // One call yields both the expected counts printed below and the verdict, so the two belong to
  // the same fit.
  const histogram_fit fit = goodness_of_fit(counts, probabilities, level, messages);
  for (int count : counts) listing_printf(listing, " %3d", count);
  listing_printf(listing, "\nhistogram of normal distribution\n");
  for (int expected : fit.expected) listing_printf(listing, " %3d", expected);
  listing_printf(listing, fit.verdict < 0 ? "\nFail the Chi2 goodness of fit test\n"
                                          : "\nPass the Chi2 goodness of fit test\n");
  return fit.verdict;
}

}  // namespace

// Tests each residual, lists it with its marks and counts its class on the way, so that the
// histogram of a kind can follow its table. The class counts are added to and not cleared here:
// whatever they hold on entry is included.
void solution::residual_tables(double s, double dofc) {
  const residual_critical_values critical = residual_critical(level, dofc);
  engine_observation* const groups[4] = {dist, difh, dir1, dir2};
  const int counts[4] = {ndist, ndifh, ndir1, ndir2};
  for (int kind = 0; kind < 4; ++kind) {
    if (counts[kind] < 1) continue;
    listing_printf(listing, "%s", tables[kind].heading);
    const bool horizontal = kind == kind_horizontal_direction;
    const bool angle = horizontal || kind == kind_vertical_direction;
    for (int i = 0; i < counts[kind]; ++i) {
      engine_observation& obs = groups[kind][i];
      // Angles are tested with the residual in the sign of the instrument reading.
      auto to_reading = [&](int conversion, double value) {
        // Conversion 2 brings a residual to the sign of the reading, 0 converts a residual or its
        // sigma for printing, and 1 converts the observed value.
        return horizontal ? pproject->htoraw(conversion, value)
                          : pproject->vtoraw(conversion, value);
      };
      // v has been through conversion 2 already, so the listing below applies only conversion 0 to
      // it. The test itself uses v and sres before that last step.
      const double v = angle ? to_reading(2, obs.res) : obs.res;
      const residual_test_result tested =
          test_residual(v, obs.sres, s, critical, class_limit, half_range);
      ++class_count[kind][tested.class_index];
      ++class_count_all[tested.class_index];
      // Replaces whatever flags held; after justout the same field holds a class word instead.
      obs.flags = flag_word(tested.flags);
      if (stats) count_flags(tested.flags, stats->types[kind]);

      const auto marks = flag_marks(tested.flags);
      listing_printf(listing, "%s %s %15.6lf %15.6lf %10.6lf    %c   %c %c   %c %c\n",
                     obs.from->name, obs.to->name, angle ? to_reading(1, obs.val) : obs.val,
                     angle ? to_reading(0, v) : v, angle ? to_reading(0, obs.sres) : obs.sres,
                     marks[0], marks[1], marks[2], marks[3], marks[4]);
    }
    // A histogram needs more observations than classes: with 11 classes, 11 observations get none
    // and 12 do. The chi2 field of a kind without a histogram is left as it was.
    if (counts[kind] > nclass) {
      listing_printf(listing, "%s", tables[kind].histogram);
      const int verdict = list_histogram(listing, class_count[kind], class_probability, level);
      if (stats) stats->types[kind].chi2 = verdict;
    }
  }
  // Has to come before the overall histogram, because it adds the image residuals to
  // class_count_all.
  if (nobsuv > 0) photo_residual_tables(s, critical);
  if (dim != 1) {
    listing_printf(listing, "\nhistogram of all observations residuals\n");
    // The verdict over all kinds is only printed; the statistics record keeps those of the single
    // kinds.
    list_histogram(listing, class_count_all, class_probability, level);
  }
}
