// The similarity transformation on point sets made from known parameters:
// what it recovers, what its report says, and when it refuses.

#include "vorn/simili.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "project/rotation.h"

namespace engine_test {
namespace {

// One similarity: a point x of set 1 maps to s R x + t in set 2, with R built by rotation_matrix
// from the three angles in r, in radians. The members follow the order of out_: translations at 0
// to 2, rotations at 3 to 5, scale at 6.
struct parameters {
  double t[3];
  double r[3];
  double s;
};

// Five points, not in one plane, around `origin`.
std::vector<simili_point> five_points(double origin = 0.0) {
  const double x[5][3] = {{0, 0, 0}, {10, 0, 1}, {10, 8, -1}, {0, 7, 2}, {4, 3, 6}};
  std::vector<simili_point> set(5);
  for (int i = 0; i < 5; ++i) {
    std::snprintf(set[i].name, sizeof set[i].name, "P%d", i + 1);
    for (int k = 0; k < 3; ++k) {
      set[i].x[k] = origin + x[i][k];
      // Equal sigmas throughout, so no point outweighs another unless a test changes them.
      set[i].sigma[k] = 0.001;
    }
  }
  return set;
}

std::vector<simili_point> transformed(const std::vector<simili_point>& set, const parameters& p) {
  double R[3][3];
  rotation_matrix(p.r[0], p.r[1], p.r[2], R);
  // Names and sigmas are carried over from set 1; only the coordinates change.
  std::vector<simili_point> out = set;
  for (simili_point& point : out) {
    const double* x = point.x;
    // x points into the point being rewritten, so the whole product goes to y before the first
    // coordinate is overwritten.
    const double y[3] = {R[0][0] * x[0] + R[0][1] * x[1] + R[0][2] * x[2],
                         R[1][0] * x[0] + R[1][1] * x[1] + R[1][2] * x[2],
                         R[2][0] * x[0] + R[2][1] * x[1] + R[2][2] * x[2]};
    for (int k = 0; k < 3; ++k) point.x[k] = p.s * y[k] + p.t[k];
  }
  return out;
}

class Simili : public EngineTest {
protected:
  // Runs one transformation of set 1 onto set 2; returns startsimili's code,
  // or 100 + runsimili's when that one ran.
  int run(std::vector<simili_point>& set1, std::vector<simili_point>& set2, int rotations,
          const double* held_scale = nullptr) {
    const int n1 = static_cast<int>(set1.size()), n2 = static_cast<int>(set2.size());
    simili transformation =
        held_scale ? simili(n1, set1.data(), n2, set2.data(), out_, rotations, *held_scale)
                   : simili(n1, set1.data(), n2, set2.data(), out_, rotations);
    // runsimili is called only after startsimili returns 0. The offset keeps the two sources of
    // codes apart: 3 is a refusal at the start, 100 a complete success.
    const int started = transformation.startsimili();
    return started != 0 ? started : 100 + transformation.runsimili();
  }
  std::string report() const { return read_file(dir_ / "simili.out"); }

  // The 42s are a marker: a refused transformation must leave all seven in place.
  double out_[7] = {42, 42, 42, 42, 42, 42, 42};
};

TEST_F(Simili, RecoversKnownParameters) {
  const struct {
    const char* what;
    parameters truth;
    int rotations;
    double origin;
  } cases[] = {
      {"identical sets", {{0, 0, 0}, {0, 0, 0}, 1.0}, 1, 0.0},
      {"shift, rotations estimated", {{1, 2, 3}, {0, 0, 0}, 1.0}, 1, 0.0},
      {"shift, rotations held", {{1, 2, 3}, {0, 0, 0}, 1.0}, 0, 0.0},
      {"rz and scale", {{0, 0, 0}, {0, 0, 0.3}, 1.0002}, 1, 0.0},
      {"all seven", {{-3.5, 12.25, 0.75}, {0.05, -0.08, 2.5}, 0.9995}, 1, 0.0},
      {"far from the origin", {{20.0, -15.0, 3.0}, {0.01, 0.02, -0.4}, 1.0001}, 1, 4.0e6},
  };
  for (const auto& c : cases) {
    std::vector<simili_point> set1 = five_points(c.origin);
    std::vector<simili_point> set2 = transformed(set1, c.truth);
    ASSERT_EQ(100, run(set1, set2, c.rotations)) << c.what;
    if (c.origin == 0.0) {
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.truth.t[k], out_[k], 1e-8) << c.what << " t" << k;
    } else {
      // Far out the translation carries the lever arm; check what it does.
      const std::vector<simili_point> back =
          transformed(set1, {{out_[0], out_[1], out_[2]}, {out_[3], out_[4], out_[5]}, out_[6]});
      for (std::size_t i = 0; i < set2.size(); ++i)
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(set2[i].x[k], back[i].x[k], 1e-6) << c.what;
    }
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c.truth.r[k], out_[3 + k], 1e-8) << c.what << " r" << k;
    EXPECT_NEAR(c.truth.s, out_[6], 1e-8) << c.what;
  }
}

TEST_F(Simili, ReportNamesTheModelAndTheIterationsMade) {
  std::vector<simili_point> set1 = five_points();
  std::vector<simili_point> set2 = transformed(set1, {{0, 0, 0}, {0, 0, 0.3}, 1.0002});
  // Small misfits give a square sum that settles, so the iterations stop early.
  const double noise[5][3] = {
      {1e-4, -2e-4, 0}, {0, 1e-4, 3e-4}, {-1e-4, 0, 1e-4}, {2e-4, 1e-4, -1e-4}, {0, -1e-4, 0}};
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 3; ++k) set2[i].x[k] += noise[i][k];
  ASSERT_EQ(100, run(set1, set2, 1));
  const std::string text = report();
  EXPECT_NE(std::string::npos,
            text.find("\n7 Parameter Transformation results based on 5 pairs\n"));
  EXPECT_NE(std::string::npos, text.find("\nScale Factor\n"));
  EXPECT_NE(std::string::npos, text.find("\nRotation (VORN-lump convention in radians)\n"));
  EXPECT_NE(std::string::npos, text.find("\nTransformed points versus original\n\nP1 "));
  int iterations = 0;
  const std::size_t at = text.find("\nAfter ");
  ASSERT_NE(std::string::npos, at);
  // sscanf returns 1 once the number is read, so this does not check the word after it.
  ASSERT_EQ(1, std::sscanf(text.c_str() + at, "\nAfter %d iterations", &iterations));
  EXPECT_GE(iterations, 2);
  EXPECT_LT(iterations, 50);
  // The tolerance is wider than in the error-free tests: misfits up to 3e-4 over distances of
  // about 10 can turn the estimate by some 3e-5.
  EXPECT_NEAR(0.3, out_[5], 1e-4);
}

// The data hold an rz of 0.01 that the model may not use: the report lists it as a check, while
// the returned rotations stay exactly zero. Three translations and the scale leave 4 parameters.
TEST_F(Simili, HeldRotationsAreCheckedAndGiveZeroRotations) {
  std::vector<simili_point> set1 = five_points();
  std::vector<simili_point> set2 = transformed(set1, {{1, 2, 3}, {0, 0, 0.01}, 1.0});
  ASSERT_EQ(100, run(set1, set2, 0));
  // The closed-form angles are listed; rz is the rotation the data hold.
  char rz_line[64];
  std::snprintf(rz_line, sizeof rz_line, "%7d%22.6lf\n\n", 2, 0.01);
  const std::string text = report();
  const std::size_t check = text.find(
      "\nChecks on the significance of rotations\nVORN-lump convention in radians\n      0 ");
  ASSERT_NE(std::string::npos, check) << text;
  // The rz row must be the third of the table. The two heading lines with their newlines take 73
  // characters and each row 7 + 22 + 1 = 30, so it starts at 73 + 2 * 30 = 133. Changing a heading
  // or a column width changes this number.
  EXPECT_EQ(check + 133, text.find(rz_line, check)) << text;
  EXPECT_NE(std::string::npos,
            text.find("\n4 Parameter Transformation results based on 5 pairs\n"));
  for (int k = 3; k < 6; ++k) EXPECT_EQ(0.0, out_[k]);
}

TEST_F(Simili, HeldScaleIsReportedAndReturned) {
  std::vector<simili_point> set1 = five_points();
  std::vector<simili_point> set2 = transformed(set1, {{1, 2, 3}, {0.02, 0, -0.1}, 1.0002});
  const double held = 1.0002;
  ASSERT_EQ(100, run(set1, set2, 1, &held));
  const std::string text = report();
  EXPECT_NE(std::string::npos,
            text.find("\n6 Parameter Transformation results based on 5 pairs\n"));
  EXPECT_NE(std::string::npos, text.find("\nScale Factor held fixed\n       1.000200\n"));
  // Compared exactly: a held scale is passed through, not estimated. Without it 6 of the 7
  // parameters remain.
  EXPECT_EQ(held, out_[6]);
  EXPECT_NEAR(-0.1, out_[5], 1e-8);
}

// A point known a thousand times less precisely than the others hardly
// pulls the estimate, however far off it is.
TEST_F(Simili, ImprecisePointsWeighLess) {
  std::vector<simili_point> set1 = five_points();
  std::vector<simili_point> set2 = transformed(set1, {{1, 2, 3}, {0, 0, 0.2}, 1.0});
  // With equal weights this error would move the mean x of set 2 by 0.5 / 5 = 0.1, far more than
  // the 1e-5 allowed below.
  set2[4].x[0] += 0.5;
  for (double& sigma : set2[4].sigma) sigma = 1.0;
  ASSERT_EQ(100, run(set1, set2, 1));
  EXPECT_NEAR(1.0, out_[0], 1e-5);
  EXPECT_NEAR(0.2, out_[5], 1e-6);
}

TEST_F(Simili, RefusesWhatCannotBeEstimated) {
  auto two_pairs = [] {
    auto s = five_points();
    // Two pairs give six coordinates for seven unknowns.
    s.resize(2);
    return s;
  };
  auto zero_sigma = [](std::vector<simili_point> s) {
    s[1].sigma[2] = 0.0;
    return s;
  };
  auto one_place = [] {
    auto s = five_points();
    for (simili_point& p : s) p.x[0] = 1.0, p.x[1] = 2.0, p.x[2] = 3.0;
    return s;
  };
  auto collinear = [] {
    auto s = five_points();
    // All points lie on one line through the origin, so a turn about that line changes nothing and
    // cannot be determined.
    for (int i = 0; i < 5; ++i) s[i].x[0] = 2.0 * i, s[i].x[1] = 3.0 * i, s[i].x[2] = -1.0 * i;
    return s;
  };
  // Codes 3 to 5 come from startsimili, before any estimation; the degenerate shapes pass it and
  // are refused by runsimili.
  const struct {
    const char* what;
    std::vector<simili_point> set1, set2;
    int code;
  } cases[] = {
      {"two pairs", two_pairs(), two_pairs(), 3},
      {"zero sigma in set 1", zero_sigma(five_points()), five_points(), 4},
      {"zero sigma in set 2", five_points(), zero_sigma(five_points()), 5},
      {"collinear points", collinear(), transformed(collinear(), {{1, 0, 0}, {0, 0, 0.1}, 1.0}),
       100 + simili::degenerate},
      {"set 2 in one place", five_points(), one_place(), 100 + simili::degenerate},
  };
  // Each case is copied because run takes its sets by non-const reference and the table is const.
  for (auto c : cases) {
    EXPECT_EQ(c.code, run(c.set1, c.set2, 1)) << c.what;
    for (double value : out_) EXPECT_EQ(42.0, value) << c.what;
  }
  EXPECT_NE(std::string::npos, report().find("do not determine the 7 parameters"));
}

// A zero sigma in one set alone is refused with 4 or 5, but zeros in both sets are accepted. One
// zero in each is enough, even at different points and axes.
TEST_F(Simili, ZeroSigmasInBothSetsBecomeOne) {
  std::vector<simili_point> set1 = five_points(),
                            set2 = transformed(five_points(), {{1, 2, 3}, {0, 0, 0}, 1.0});
  set1[0].sigma[0] = 0.0;
  set2[3].sigma[1] = 0.0;
  ASSERT_EQ(100, run(set1, set2, 1));
  // Every sigma becomes 1, not just the zeros, and the change is made in the caller's own vectors.
  for (const auto* set : {&set1, &set2})
    for (const simili_point& p : *set)
      for (double sigma : p.sigma) EXPECT_EQ(1.0, sigma);
  EXPECT_NEAR(2.0, out_[1], 1e-8);
}

}  // namespace
}  // namespace engine_test
