/*
 * Checks rotation_matrix, matrix_to_angles and ellipse_axes against results worked out a second
 * way. For rotations, product multiplies three elementary matrices, and the outcome must equal
 * rotation_matrix or yield its angles again through matrix_to_angles. For ellipses, the inputs a,
 * b and c are the two diagonal entries and the off-diagonal entry of a symmetric 2x2 block, whose
 * eigenvalues are the squared semi-axes. The last test needs more than double precision for its
 * reference, because the smaller eigenvalue of a very long block drowns in rounding.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "project/rotation.h"

namespace {

// Independent product of the three elementary rotations.
void product(double a1, double a2, double a3, double out[3][3]) {
  // The signs are those of turning the coordinate frame, not the vector: with a3 = pi/2, rz takes
  // (1, 0, 0) to (0, -1, 0). Changing a sign or the order rx, ry, rz changes the convention being
  // tested.
  const double rx[3][3] = {{1, 0, 0}, {0, std::cos(a1), std::sin(a1)},
                           {0, -std::sin(a1), std::cos(a1)}};
  const double ry[3][3] = {{std::cos(a2), 0, -std::sin(a2)}, {0, 1, 0},
                           {std::sin(a2), 0, std::cos(a2)}};
  const double rz[3][3] = {{std::cos(a3), std::sin(a3), 0}, {-std::sin(a3), std::cos(a3), 0},
                           {0, 0, 1}};
  double xy[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) xy[i][j] += rx[i][k] * ry[k][j];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Callers pass uninitialised arrays, so each entry is cleared before the sum is built up in
      // it.
      out[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) out[i][j] += xy[i][k] * rz[k][j];
    }
}

TEST(Rotation, MatrixIsTheProductOfTheElementaryRotations) {
  double m[3][3], expected[3][3];
  rotation_matrix(0.3, -0.7, 2.1, m);
  product(0.3, -0.7, 2.1, expected);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(expected[i][j], m[i][j], 1e-15);
}

TEST(Rotation, AnglesComeBackFromTheMatrixIncludingNearGimbal) {
  const double half = std::numbers::pi / 2;
  // a1 and a3 can only be separated through entries scaled by cos(a2), such as cos(a2)cos(a3) in
  // the first row. In the last case that factor is about 0.001, which costs some three digits and
  // still leaves the 1e-9 tolerance within reach.
  const struct {
    double a1, a2, a3;
  } cases[] = {{0.0, 0.0, 0.0},       {0.01, -0.02, 0.03},   {0.3, -0.7, 2.1},
               {-1.2, 0.4, -2.9},     {2.5, 1.2, 1.5},       {0.2, half - 0.05, 0.7},
               {-0.4, -(half - 0.02), 1.45}, {1.0, half - 0.001, -3.0}};
  for (const auto& c : cases) {
    double m[3][3];
    product(c.a1, c.a2, c.a3, m);
    // 9 matches none of the cases, even less 2 pi (about 2.717), so an output left unwritten fails
    // the checks.
    double a1 = 9, a2 = 9, a3 = 9;
    ASSERT_EQ(0, matrix_to_angles(m, a1, a2, a3));
    // Angles may differ by 2 pi; the matrices must agree.
    EXPECT_NEAR(0.0, std::remainder(a1 - c.a1, 2 * std::numbers::pi), 1e-9) << c.a2;
    // a2 is compared directly because every case keeps it inside plus or minus pi/2, where it is
    // unambiguous.
    EXPECT_NEAR(c.a2, a2, 1e-9);
    EXPECT_NEAR(0.0, std::remainder(a3 - c.a3, 2 * std::numbers::pi), 1e-9);
  }
}

TEST(EllipseAxes, AxesAreRootsOfTheEigenvaluesAlongTheirDirection) {
  const struct {
    double a, b, c;
  } cases[] = {{4.0, 1.0, 0.0}, {1.0, 4.0, 0.0}, {2.0, 2.0, 1.0}, {3.0, 1.5, -0.8},
               {1e-6, 2e-6, 5e-7}};
  for (const auto& c : cases) {
    double major, minor, phi;
    ellipse_axes(c.a, c.b, c.c, major, minor, phi);
    // For {2, 2, 1} the mean is 2 and half is 1, so the eigenvalues are 3 and 1 and the semi-axes
    // sqrt(3) and 1.
    const double mean = (c.a + c.b) / 2, half = std::hypot((c.a - c.b) / 2, c.c);
    EXPECT_NEAR(std::sqrt(mean + half), major, 1e-12);
    EXPECT_NEAR(std::sqrt(mean - half), minor, 1e-12);
    EXPECT_GE(phi, 0.0);
    EXPECT_LE(phi, std::numbers::pi);
    // The orientation is clockwise from axis 1: (cos phi, -sin phi) is the major axis.
    const double u = std::cos(phi), v = -std::sin(phi);
    // These two lines state that the block times the unit vector equals major squared times that
    // vector. For {1, 4, 0}, major is 2 along axis 2, so phi is pi/2.
    EXPECT_NEAR(major * major * u, c.a * u + c.c * v, 1e-9);
    EXPECT_NEAR(major * major * v, c.c * u + c.b * v, 1e-9);
  }
  double major, minor, phi;
  // A zero block has no direction, so only the axes are checked, not phi.
  ellipse_axes(0.0, 0.0, 0.0, major, minor, phi);
  EXPECT_EQ(0.0, major);
  EXPECT_EQ(0.0, minor);
}

// The eigenvalues of the block as its double entries hold it, computed apart:
// the determinant exactly in quadruple precision (each product of two doubles
// fits its 113 bits), the larger root in long double.
struct ReferenceAxes {
  long double major, minor;
};
ReferenceAxes reference_axes(double a, double b, double c) {
  const __float128 det = static_cast<__float128>(a) * b - static_cast<__float128>(c) * c;
  const long double half_sum = (static_cast<long double>(a) + b) / 2;
  const long double root = std::sqrt(static_cast<long double>(a - b) * (a - b) / 4 +
                                     static_cast<long double>(c) * c);
  const long double larger = half_sum + root;
  // The product of the eigenvalues is the determinant, so dividing by the larger gives the smaller
  // without subtracting the nearly equal half_sum and root.
  return {std::sqrt(larger), std::sqrt(static_cast<long double>(det) / larger)};
}

TEST(EllipseAxes, ALongThinEllipseKeepsItsMinorAxisOrSaysItCannotTellIt) {
  // Semi-axes a and b of ratios up to 1e9 (b fixed at 0.08 m), turned by t.
  struct Case {
    double ratio, turn;
    bool told;
  };
  const double pi = std::numbers::pi;
  // With ratio 3.5e8 and turn pi/6 the entries exceed 1e14, where neighbouring doubles lie at
  // least 0.03 apart, so the squared minor axis of 0.0064 is lost. Unturned, q22 holds that 0.0064
  // by itself and the axis can still be told.
  const Case cases[] = {{1.0, 0.0, true},      {1e3, pi / 6, true},  {3.5e6, 0.0, true},
                        {3.5e6, pi / 6, true}, {3.5e7, 0.0, true},   {3.5e7, 1e-9, true},
                        {3.5e8, 0.0, true},    {1e9, pi / 2, true},  {3.5e8, pi / 6, false},
                        {1e9, 2.0, false}};
  for (const Case& c : cases) {
    const double minor_axis = 0.08, major_axis = minor_axis * c.ratio;
    const double cs = std::cos(c.turn), sn = std::sin(c.turn);
    const double q11 = major_axis * major_axis * cs * cs + minor_axis * minor_axis * sn * sn;
    const double q22 = major_axis * major_axis * sn * sn + minor_axis * minor_axis * cs * cs;
    const double q12 = (major_axis * major_axis - minor_axis * minor_axis) * sn * cs;
    double major, minor, phi;
    const bool told = ellipse_axes(q11, q22, q12, major, minor, phi);
    const ReferenceAxes expected = reference_axes(q11, q22, q12);
    SCOPED_TRACE(testing::Message() << "ratio " << c.ratio << " turn " << c.turn);
    EXPECT_EQ(c.told, told);
    EXPECT_NEAR(expected.major, major, 1e-14 * expected.major);
    if (c.told)
      EXPECT_NEAR(expected.minor, minor, 1e-14 * expected.minor);
    else
      EXPECT_EQ(0.0, minor);
  }
}

}  // namespace
