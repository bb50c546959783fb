/*
 * Checks the conversion between instrument readings in gon and the angles in radians used for
 * computing, in both directions. The first argument picks the convention: 1 applies the full rule
 * for a reading, with its range check, offset and sense of rotation, 0 only scales, and 2 scales
 * on the way in but only flips the sign on the way back. A table fixes single values, and sweeps
 * then confirm that valid readings survive the round trip.
 */
#include <cmath>
#include <limits>
#include <numbers>

#include "engine_fixture.h"
#include "project/project.h"

namespace engine_test {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double gon = pi / 200.0;

class Angles : public ::testing::Test {
protected:
  // Declared before run_, which takes its address on construction and is destroyed first.
  feedback::ScriptedFeedback channel_;
  project run_{&channel_, "angles"};
};

TEST_F(Angles, ReadingConventionTable) {
  // Horizontal readings are valid from 0 to below 400 and run against the angle: 100 gives -pi/2,
  // and 300 gives -3 pi/2, wrapped to pi/2. Vertical ones give 100 minus the reading, so 0 becomes
  // pi/2.
  const struct {
    const char* what;
    double (project::*convert)(int, double) const;
    int kind;
    double in, out;
  } cases[] = {
      {"h 400 invalid", &project::rawtoh, 1, 400.0, 2 * pi},
      {"h negative invalid", &project::rawtoh, 1, -0.0001, 2 * pi},
      {"h just below 400", &project::rawtoh, 1, 399.9999, 0.0001 * gon},
      {"h 200", &project::rawtoh, 1, 200.0, pi},
      {"h 100", &project::rawtoh, 1, 100.0, -pi / 2},
      {"h 0", &project::rawtoh, 1, 0.0, 0.0},
      {"h 300", &project::rawtoh, 1, 300.0, pi / 2},
      {"h sigma plain factor", &project::rawtoh, 2, 0.001, 0.001 * gon},
      {"h listing plain factor", &project::rawtoh, 0, 50.0, pi / 4},
      {"v 0", &project::rawtov, 1, 0.0, pi / 2},
      {"v 100", &project::rawtov, 1, 100.0, 0.0},
      {"v 200 valid", &project::rawtov, 1, 200.0, -pi / 2},
      {"v above 200 invalid", &project::rawtov, 1, 200.0001, pi},
      {"v negative invalid", &project::rawtov, 1, -1.0, pi},
      {"v sigma plain factor", &project::rawtov, 2, 0.002, 0.002 * gon},
      {"back h sign only", &project::htoraw, 2, 0.5, -0.5},
      {"back v sign only", &project::vtoraw, 2, 0.5, -0.5},
      {"back h plain", &project::htoraw, 0, pi / 4, 50.0},
      {"back v plain", &project::vtoraw, 0, -pi / 2, -100.0},
      {"back h of 2 pi marker", &project::htoraw, 1, 2 * pi, 400.0},
      {"back h of pi", &project::htoraw, 1, pi, 200.0},
      {"back v of 0", &project::vtoraw, 1, 0.0, 100.0},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(c.out, (run_.*c.convert)(c.kind, c.in), 1e-12) << c.what;
}

// The markers 2 pi and pi lie outside the valid results, so exact comparison can tell them apart.
// NaN must end up there too.
TEST_F(Angles, InvalidReadingsGiveExactlyTheMarkers) {
  EXPECT_EQ(2.0 * run_.pi, run_.rawtoh(1, 400.0));
  EXPECT_EQ(2.0 * run_.pi, run_.rawtoh(1, -1e-9));
  EXPECT_EQ(run_.pi, run_.rawtov(1, 200.5));
  EXPECT_EQ(run_.pi, run_.rawtov(1, -3.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(2.0 * run_.pi, run_.rawtoh(1, nan));
  EXPECT_EQ(run_.pi, run_.rawtov(1, nan));
}

TEST_F(Angles, ReadingsRoundTrip) {
  for (double v = 0.0; v < 400.0; v += 0.3711) {
    EXPECT_NEAR(v, run_.htoraw(1, run_.rawtoh(1, v)), 1e-10) << v;
    const double a = run_.rawtoh(1, v);
    EXPECT_GT(a, -pi);
    EXPECT_LE(a, pi);
  }
  for (double v = 0.0; v <= 200.0; v += 0.2917)
    EXPECT_NEAR(v, run_.vtoraw(1, run_.rawtov(1, v)), 1e-10) << v;
  // The steps of 0.2917 stop at 199.8145, so the valid end point needs its own check.
  EXPECT_NEAR(200.0, run_.vtoraw(1, run_.rawtov(1, 200.0)), 1e-10);
}

TEST_F(Angles, ListingOfADirectionResidualIsSignReversedGon) {
  // Residuals are listed as htoraw(0, htoraw(2, v)).
  EXPECT_NEAR(-1.0, run_.htoraw(0, run_.htoraw(2, gon)), 1e-12);
}

}  // namespace
}  // namespace engine_test
