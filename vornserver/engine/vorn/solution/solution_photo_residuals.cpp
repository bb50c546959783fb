// Listings of image residuals: the half-pixel rejects of a run without
// statistics, and the tested residuals of a run with statistics.

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "project/listing.h"
#include "vorn/residual_tests.h"
#include "vorn/solution.h"

namespace {

// unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches fclose.
struct file_closer {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Image residuals beyond this many pixels are rejects.
constexpr double reject_limit = 0.5;

}  // namespace

// Lists every formed pair and copies those with a reject to the separate report. The residuals
// must already be in res, in pixels; justout computes them through type_residuals first.
void solution::photo_rejects() {
  const std::string path = pproject->report_path("rejects");
  std::unique_ptr<std::FILE, file_closer> rejects(std::fopen(path.c_str(), "w"));
  // Without the file the listing still shows every image residual.
  if (!rejects) listing_printf(listing, "\njustout: cannot create %s\n", path.c_str());
  std::FILE* file = rejects.get();
  listing_printf(file, "%s\n", name);

  listing_printf(listing, "\n\nphoto coordinates (pixel and 1/1000th unit)\n");
  for (int i = 0; i < nobsuv; ++i) {
    // A pair without rows keeps the residual 0 from type_residuals and would otherwise be listed
    // as a perfect fit.
    if (!photo_formed(i)) continue;
    const engine_observation& u = obsu[i];
    const double ru = u.res, rv = obsv[i].res;
    // The limit itself still passes: 0.50 is unmarked, -0.51 gets the star.
    const char mark_u = std::fabs(ru) > reject_limit ? '*' : ' ';
    const char mark_v = std::fabs(rv) > reject_limit ? '*' : ' ';
    // One component beyond the limit is enough to report the pair; both values are written and the
    // star shows which one failed.
    if (mark_u == '*' || mark_v == '*') {
      listing_printf(file, "%s %s %10.2lf%c %8.2lf%c\n", u.from->name, u.to->name, ru, mark_u, rv,
                     mark_v);
    }
    const engine_camera& cam = cams[u.typ];
    // The last two columns turn pixels into thousandths of the unit of the pixel size: 0.5 pixel
    // at a pixel size of 0.01 is listed as 5.0.
    listing_printf(listing, "%s %s %10.2lf%c %8.2lf%c %15.1lf %7.1lf\n", u.from->name,
                   u.to->name, ru, mark_u, rv, mark_v, ru * cam.pixel_x * 1000.0,
                   rv * cam.pixel_y * 1000.0);
  }
  listing_printf(file, "\nCamera information\n");
  for (int c = 0; c < ncam; ++c) camera_block(file, cams[c], false);
}

// Tests u and v of each formed pair separately against critical values that residual_tables has
// worked out once for all kinds.
void solution::photo_residual_tables(double s, const residual_critical_values& critical) {
  listing_printf(listing, "\nphoto coordinates residuals in pixels\n");
  for (int i = 0; i < nobsuv; ++i) {
    if (!photo_formed(i)) continue;
    engine_observation* pair[2] = {&obsu[i], &obsv[i]};
    listing_printf(listing, "%s %s", obsu[i].from->name, obsu[i].to->name);
    // The first format has no line end and the second has one, so the order u, v puts a pair on a
    // single line.
    for (engine_observation* obs : pair) {
      const residual_test_result tested =
          test_residual(obs->res, obs->sres, s, critical, class_limit, half_range);
      // Image residuals count only towards the histogram of all observations, which is why
      // residual_tables must call this before printing that one.
      ++class_count_all[tested.class_index];
      obs->flags = flag_word(tested.flags);
      // stats may be null, in which case the flags go to the observation and the listing only.
      if (stats) count_flags(tested.flags, stats->types[kind_image]);
      const auto marks = flag_marks(tested.flags);
      listing_printf(listing, obs == pair[0] ? " %7.3lf %6.3lf  %c   %c %c   %c %c"
                                             : "  %7.3lf %6.3lf  %c   %c %c   %c %c\n",
                     obs->res, obs->sres, marks[0], marks[1], marks[2], marks[3], marks[4]);
    }
  }
  if (nobsuv > nclass) listing_printf(listing, "\nhistogram of photo coordinates residuals\n");
}
