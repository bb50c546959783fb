/*
 * Turns cofactors of the adjusted unknowns into standard deviations and confidence ellipses,
 * scaled by the caller's sigma s. The functions keep no state: they read a cofactor_matrix by
 * unknown index and return plain records. Point and relative ellipses both go through
 * block_ellipse, one coordinate plane at a time in the order 12, 13, 23.
 */
#include "vorn/precision.h"

#include <cmath>

#include "project/rotation.h"

namespace {

// Coordinate pairs of the planes 12, 13, 23.
constexpr int plane_axes[3][2] = {{0, 1}, {0, 2}, {1, 2}};

// Rounding can leave a cofactor slightly negative; it then counts as zero, as does a NaN, for
// which the comparison fails.
double root_or_zero(double q) { return q > 0.0 ? std::sqrt(q) : 0.0; }

void store_plane(point_precision& p, int plane, const confidence_ellipse& e) {
  p.ell[plane] = e.major;
  p.ell[3 + plane] = e.minor;
  p.ell[6 + plane] = e.phi;
  p.minor_told[plane] = e.minor_told;
}

}  // namespace

double standard_deviation(const cofactor_matrix& q, int unknown, double s) {
  return root_or_zero(q(unknown, unknown)) * s;
}

confidence_ellipse block_ellipse(double qkk, double qll, double qkl, double s) {
  confidence_ellipse e;
  e.minor_told = ellipse_axes(qkk, qll, qkl, e.major, e.minor, e.phi);
  // A common factor stretches both axes alike, so only the lengths are scaled and phi keeps its
  // value.
  e.major *= s;
  e.minor *= s;
  return e;
}

point_precision point_ellipses(const cofactor_matrix& q, const int unknowns[3], int dim,
                               double s) {
  point_precision p;
  for (int k = 0; k < 3; ++k) p.sd[k] = standard_deviation(q, unknowns[k], s);
  if (dim == 1) {
    p.ell[1] = p.ell[2] = p.sd[2];
    return p;
  }
  const int u1 = unknowns[0], u2 = unknowns[1];
  const double q11 = q(u1, u1), q22 = q(u2, u2);
  if (u1 >= 0 && u2 >= 0 && (q11 > 0.0 || q22 > 0.0)) {
    p.listed12 = block_ellipse(q11, q22, q(u1, u2), s);
  } else {
    // The deviations go in by coordinate, not by size: 0 and 0.002 give major 0 and minor 0.002.
    p.listed12 = {root_or_zero(q11) * s, root_or_zero(q22) * s, 0.0};
  }
  store_plane(p, 0, p.listed12);
  if (dim != 3) return p;
  for (int plane = 0; plane < 3; ++plane) {
    const int k = unknowns[plane_axes[plane][0]], l = unknowns[plane_axes[plane][1]];
    const double qkk = q(k, k), qll = q(l, l);
    confidence_ellipse e{root_or_zero(qkk) * s, root_or_zero(qll) * s, 0.0};
    // In 3D plane 12 is formed again here under a different test, so ell and listed12 may differ.
    if (qkk != 0.0 || qll != 0.0) e = block_ellipse(qkk, qll, q(k, l), s);
    store_plane(p, plane, e);
  }
  return p;
}

std::array<double, 5> station_deviations(const cofactor_matrix& q, int ncoord, const int n1[5],
                                         double s) {
  std::array<double, 5> sd{};
  for (int k = 0; k < 5; ++k) sd[k] = standard_deviation(q, other_unknown(ncoord, n1[k]), s);
  return sd;
}

std::array<double, 7> lump_deviations(const cofactor_matrix& q, int ncoord, int first, double s) {
  std::array<double, 7> sd{};
  if (first < 0) return sd;
  // first counts from the end of the coordinates: ncoord 30 and first 5 read unknowns 35 to 41.
  for (int k = 0; k < 7; ++k) sd[k] = standard_deviation(q, ncoord + first + k, s);
  return sd;
}

std::optional<relative_precision> relative_ellipses(const cofactor_matrix& q, const int from[3],
                                                    const int to[3], double s) {
  for (int k = 0; k < 3; ++k)
    if (from[k] < 0 || to[k] < 0) return std::nullopt;
  // Variances and covariances of the coordinate differences to - from.
  auto difference_cov = [&](int k, int l) {
    // Positive covariance between the points lowers the result: variances 4 and 4 with covariance
    // 3 give 4 + 4 - 3 - 3 = 2.
    return q(from[k], from[l]) + q(to[k], to[l]) - q(from[k], to[l]) - q(from[l], to[k]);
  };
  relative_precision r;
  for (int plane = 0; plane < 3; ++plane) {
    const int k = plane_axes[plane][0], l = plane_axes[plane][1];
    const double dkk = difference_cov(k, k), dll = difference_cov(l, l);
    if (dkk > 0.0 && dll > 0.0) r.planes[plane] = block_ellipse(dkk, dll, difference_cov(k, l), s);
  }
  for (int k = 0; k < 3; ++k) {
    const double dkk = difference_cov(k, k);
    r.sd[k] = dkk > 1e-10 ? std::sqrt(dkk) * s : 0.0;
  }
  return r;
}
