// Datum conditions of free networks, shared by the solvers.

#include <gtest/gtest.h>

#include <vector>

#include "vorn/datum_border.h"

namespace {

TEST(DatumConditions, EachCoefficientNeedsTheDatumFlagOfItsUnknownsAxis) {
  engine_point points[2]{};
  const double xy[2][2] = {{0.0, 0.0}, {10.0, 4.0}};
  for (int p = 0; p < 2; ++p) {
    for (int k = 0; k < 3; ++k) {
      points[p].xpt[k] = k < 2 ? xy[p][k] : 0.0;
      points[p].n0[k] = k < 2 ? 2 * p + k : -1;
      points[p].defdatum[k] = 1;
    }
  }
  points[1].defdatum[1] = 0;  // the second point takes part in x only
  double centroid[3];
  datum_centroid(points, 2, 2, centroid);
  EXPECT_DOUBLE_EQ(5.0, centroid[0]);
  EXPECT_DOUBLE_EQ(0.0, centroid[1]);

  std::vector<double> G(4 * 4, 0.0);
  for (const datum_term& term : datum_conditions(points, 2, 2, 4, centroid)) {
    G[term.condition * 4 + term.unknown] += term.coefficient;
  }
  // Unknowns: x1 y1 x2 y2; conditions: tx, ty, rotation, scale.
  const double expected[4][4] = {
      {1, 0, 1, 0},
      {0, 1, 0, 0},
      {0, -5, -4, 0},  // -dy at x2 stands: its x flag is 1; dx at y2 does not
      {-5, 0, 5, 0},
  };
  for (int c = 0; c < 4; ++c) {
    for (int u = 0; u < 4; ++u) EXPECT_DOUBLE_EQ(expected[c][u], G[c * 4 + u]) << c << "," << u;
  }
}

TEST(DatumConditions, ThreeDimensionalRotationsFollowTheSameRule) {
  // One point at (2, 3, 5) from the centroid, taking part along x only.
  engine_point point{};
  const double xyz[3] = {2.0, 3.0, 5.0};
  for (int k = 0; k < 3; ++k) {
    point.xpt[k] = xyz[k];
    point.n0[k] = k;
    point.defdatum[k] = k == 0 ? 1 : 2;
  }
  const double centroid[3] = {0.0, 0.0, 0.0};
  std::vector<double> G(7 * 3, 0.0);
  for (const datum_term& term : datum_conditions(&point, 1, 3, 7, centroid)) {
    G[term.condition * 3 + term.unknown] += term.coefficient;
  }
  // Only coefficients at the x unknown stand: tx, ry (dz), rz (-dy), scale (dx).
  const double expected[7][3] = {{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0},
                                 {5, 0, 0}, {-3, 0, 0}, {2, 0, 0}};
  for (int c = 0; c < 7; ++c) {
    for (int u = 0; u < 3; ++u) EXPECT_DOUBLE_EQ(expected[c][u], G[c * 3 + u]) << c << "," << u;
  }
}

}  // namespace
