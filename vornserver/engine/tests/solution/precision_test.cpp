/*
 * Checks how standard deviations and confidence ellipses are read out of the inverse of the normal
 * equations. block_ellipse is first compared with covariances worked by hand, and then serves as
 * the reference for the point and relative ellipses. Index arrays pick the unknowns of a point
 * from the inverse, with -1 for a fixed coordinate, and the factor s scales all results. The
 * larger tests share sample_inverse, whose full off-diagonal part exposes a wrongly picked
 * element.
 */
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/precision.h"

namespace {

using std::numbers::pi;

// A symmetric positive definite n x n inverse, row-major, from B B^T + n I.
std::vector<double> sample_inverse(int n) {
  std::vector<double> b(static_cast<std::size_t>(n * n)), q(static_cast<std::size_t>(n * n));
  for (int i = 0; i < n * n; ++i) b[i] = std::sin(1.7 * i + 0.3);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      // B B^T has no negative eigenvalue, so adding n on the diagonal keeps each eigenvalue at n
      // or more. No variance or ellipse axis taken from the matrix can therefore vanish.
      double sum = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) sum += b[i * n + k] * b[j * n + k];
      q[i * n + j] = sum;
    }
  return q;
}

void expect_ellipse(const confidence_ellipse& expected, const confidence_ellipse& actual,
                    const char* what) {
  EXPECT_NEAR(expected.major, actual.major, 1e-12) << what;
  EXPECT_NEAR(expected.minor, actual.minor, 1e-12) << what;
  EXPECT_NEAR(expected.phi, actual.phi, 1e-12) << what;
}

// The axes are s times the roots of the eigenvalues. Variances 1 and 1 with covariance 0.5 have
// eigenvalues 1.5 and 0.5 and a major axis at pi / 4, reported as 3 * pi / 4. In these cases phi
// is pi less the angle from axis 1, so a major axis along axis 1 gives pi, not 0.
TEST(Precision, BlockEllipsesOfHandWorkedCovariances) {
  const struct {
    double q11, q22, q12, s;
    confidence_ellipse e;
  } cases[] = {
      {4, 1, 0, 1, {2, 1, pi}},
      {4, 1, 0, 2.5, {5, 2.5, pi}},
      {1, 4, 0, 1, {2, 1, pi / 2}},
      {2, 2, 0, 1, {std::sqrt(2.0), std::sqrt(2.0), pi}},  // equal variances: phi is pi
      {1, 1, 0.5, 1, {std::sqrt(1.5), std::sqrt(0.5), 3 * pi / 4}},
      {0, 0, 0, 1, {0, 0, pi}},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.q11) + " " + std::to_string(c.q22) + " " +
                             std::to_string(c.q12) + " s " + std::to_string(c.s);
    expect_ellipse(c.e, block_ellipse(c.q11, c.q22, c.q12, c.s), what.c_str());
  }
}

TEST(Precision, PointEllipsesTakeTheCoordinateBlocksOfTheInverse) {
  const int n = 6;
  const std::vector<double> q = sample_inverse(n);
  const cofactor_matrix Q(q.data(), n);
  // Neither adjacent nor ascending, so the blocks must be gathered by index instead of being cut
  // out of the matrix.
  const int unknowns[3] = {4, 1, 3};
  const double s = 1.7;
  const point_precision p = point_ellipses(Q, unknowns, 3, s);
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(std::sqrt(q[unknowns[k] * n + unknowns[k]]) * s, p.sd[k], 1e-12);
  const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int plane = 0; plane < 3; ++plane) {
    const int k = unknowns[planes[plane][0]], l = unknowns[planes[plane][1]];
    const confidence_ellipse e = block_ellipse(q[k * n + k], q[l * n + l], q[k * n + l], s);
    // ell holds the three major axes first, then the three minor axes, then the three angles, each
    // in the plane order 12, 13, 23.
    expect_ellipse(e, {p.ell[plane], p.ell[3 + plane], p.ell[6 + plane]}, "plane");
    // The axes are s times the roots of the block's eigenvalues.
    const double mean = (q[k * n + k] + q[l * n + l]) / 2;
    const double half = std::hypot((q[k * n + k] - q[l * n + l]) / 2, q[k * n + l]);
    EXPECT_NEAR(std::sqrt(mean + half) * s, p.ell[plane], 1e-12);
    EXPECT_NEAR(std::sqrt(mean - half) * s, p.ell[3 + plane], 1e-12);
  }
  expect_ellipse({p.ell[0], p.ell[3], p.ell[6]}, p.listed12, "listed plane 12");
}

TEST(Precision, FixedCoordinatesAndDimensions) {
  // Coordinate 2 fixed; variances 4 (axis 1) and 9 (axis 3).
  const std::vector<double> q = {4, 0.5, 0.5, 9};
  const cofactor_matrix Q(q.data(), 2);
  const int unknowns[3] = {0, -1, 1};

  // With two dimensions the third unknown is ignored. Only axis 1 varies, giving 2 * sqrt(4) = 4
  // with a minor axis of 0 and an angle of 0.
  const point_precision plane = point_ellipses(Q, unknowns, 2, 2.0);
  expect_ellipse({4, 0, 0}, plane.listed12, "2-D plane 12");
  const std::array<double, 9> plane_ell = {4, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(plane_ell, plane.ell);

  const point_precision space = point_ellipses(Q, unknowns, 3, 2.0);
  expect_ellipse({4, 0, 0}, space.listed12, "3-D listed plane 12");
  // The fixed axis enters as zero variance. The same plane has angle pi in ell but 0 in listed12,
  // so the two must not be interchanged when a coordinate is fixed.
  expect_ellipse({4, 0, pi}, {space.ell[0], space.ell[3], space.ell[6]}, "3-D plane 12");
  expect_ellipse(block_ellipse(4, 9, 0.5, 2.0), {space.ell[1], space.ell[4], space.ell[7]},
                 "3-D plane 13");
  expect_ellipse({6, 0, pi / 2}, {space.ell[2], space.ell[5], space.ell[8]}, "3-D plane 23");
  EXPECT_EQ((std::array<double, 3>{4, 0, 6}), space.sd);

  // A one-dimensional point uses the third index, the height. Its deviation 2 * sqrt(9) = 6 stands
  // as major axis of planes 13 and 23, and everything else is zero.
  const point_precision line = point_ellipses(Q, unknowns, 1, 2.0);
  const std::array<double, 9> line_ell = {0, 6, 6, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(line_ell, line.ell);
}

TEST(Precision, StationAndLumpDeviationsReadTheOtherUnknowns) {
  const int n = 7;
  std::vector<double> q(n * n, 0.25);
  // Diagonal roots are simply 1 to 7, so each result tells which element was read. The constant
  // 0.25 beside them must not appear.
  for (int i = 0; i < n; ++i) q[i * n + i] = (i + 1) * (i + 1);
  q[2 * n + 2] = -1e-12;  // a rounding below zero reads as no deviation
  const cofactor_matrix Q(q.data(), n);
  const int n1[5] = {0, -1, 1, 4, -1};  // relative to the two coordinate unknowns
  // Entries count from base 2: 0 reads element 2 (negative, so 0), 1 reads element 3 (4 * 0.5) and
  // 4 reads element 6 (7 * 0.5). Minus one gives 0.
  EXPECT_EQ((std::array<double, 5>{0, 0, 4 * 0.5, 7 * 0.5, 0}), station_deviations(Q, 2, n1, 0.5));
  EXPECT_EQ((std::array<double, 7>{1, 2, 0, 4, 5, 6, 7}), lump_deviations(Q, 0, 0, 1.0));
  EXPECT_EQ((std::array<double, 7>{}), lump_deviations(Q, 0, -1, 1.0));
}

TEST(Precision, RelativeEllipsesUseTheCovarianceOfTheDifferences) {
  const int n = 6;
  const std::vector<double> q = sample_inverse(n);
  const cofactor_matrix Q(q.data(), n);
  const int from[3] = {0, 2, 4}, to[3] = {5, 1, 3};
  const double s = 0.8;
  // D = J Q J^T with J = [-I I] over the six unknowns of the two points.
  double d[3][3];
  // Each term has both cross covariances subtracted: d[0][0] is q(5,5) - q(5,0) - q(0,5) + q(0,0).
  // Leaving them out would treat the two points as independent.
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l)
      d[k][l] = q[to[k] * n + to[l]] - q[to[k] * n + from[l]] - q[from[k] * n + to[l]] +
                q[from[k] * n + from[l]];
  const std::optional<relative_precision> r = relative_ellipses(Q, from, to, s);
  ASSERT_TRUE(r.has_value());
  const int planes[3][2] = {{0, 1}, {0, 2}, {1, 2}};
  for (int plane = 0; plane < 3; ++plane) {
    const int k = planes[plane][0], l = planes[plane][1];
    expect_ellipse(block_ellipse(d[k][k], d[l][l], d[k][l], s), r->planes[plane], "relative");
  }
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(std::sqrt(d[k][k]) * s, r->sd[k], 1e-12);

  // The four terms cancel exactly, so zero is compared without tolerance. The angle is 0 here,
  // unlike the pi that block_ellipse gives for a zero block.
  const std::optional<relative_precision> self = relative_ellipses(Q, from, from, s);
  ASSERT_TRUE(self.has_value());
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(0.0, self->sd[k]);
    expect_ellipse({0, 0, 0}, self->planes[k], "point with itself");
  }
  // One fixed coordinate in either point is enough to yield no result at all.
  const int partly_fixed[3] = {5, -1, 3};
  EXPECT_FALSE(relative_ellipses(Q, from, partly_fixed, s).has_value());
}

}  // namespace
