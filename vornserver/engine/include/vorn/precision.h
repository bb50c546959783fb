#pragma once

// Standard deviations and standard confidence ellipses taken from the inverse of
// the normal matrix. The solver lists and stores what these compute.
//
// Every standard deviation and semi-axis is scaled by s, the sigma a posteriori
// (1.0 for error propagation or without degree of freedom); orientations are
// radians in (0, pi] (0 where no ellipse is formed), measured clockwise from the
// first axis of the plane, and are not scaled.

#include <array>
#include <optional>

// Elements of the inverse of the normal matrix that a cofactor_matrix does not
// hold itself (a solver that keeps only part of the inverse).
class cofactor_source {
public:
  virtual ~cofactor_source() = default;
  // Element (i, j); i and j are unknowns (never -1).
  virtual double element(int i, int j) const = 0;

protected:
  cofactor_source() = default;
  cofactor_source(const cofactor_source&) = default;
  cofactor_source& operator=(const cofactor_source&) = default;
};

// Read-only view of the inverse: the full array, n x n, row-major (element
// (i, j) at i n + j), or a source. Unknown index -1 stands for a value that is
// not an unknown: its variance and covariances read 0.
class cofactor_matrix {
public:
  cofactor_matrix(const double* q, int n) : q_(q), n_(n) {}
  explicit cofactor_matrix(const cofactor_source& source) : source_(&source) {}
  double operator()(int i, int j) const {
    if (i < 0 || j < 0) return 0.0;
    return source_ ? source_->element(i, j) : q_[static_cast<long long>(i) * n_ + j];
  }

private:
  const double* q_ = nullptr;
  int n_ = 0;
  const cofactor_source* source_ = nullptr;
};

// The unknown number of other unknown `index` (relative to the first other
// unknown, -1 none) when there are `ncoord` coordinate unknowns.
inline int other_unknown(int ncoord, int index) { return index < 0 ? -1 : ncoord + index; }

// sqrt(q_ii) s; 0 when `unknown` is -1 or q_ii is not positive.
double standard_deviation(const cofactor_matrix& q, int unknown, double s);

struct confidence_ellipse {
  double major = 0.0;  // semi-axes, scaled by s
  double minor = 0.0;
  double phi = 0.0;
  // False when the ellipse is too thin for the block to tell its minor axis,
  // which is then 0.
  bool minor_told = true;
};

// Ellipse of the 2x2 block [qkk qkl; qkl qll] scaled by s. With qkk = qll and
// qkl = 0 the orientation is pi and both axes are equal.
confidence_ellipse block_ellipse(double qkk, double qll, double qkl, double s);

// Precision of one point from the unknown numbers of its three coordinates (-1
// for a fixed coordinate).
struct point_precision {
  std::array<double, 3> sd{};  // standard deviations of the coordinates
  // Plane 12 as listed: in 2 and 3 dimensions the ellipse when both plane
  // coordinates are unknowns, else the two standard deviations with phi 0.
  confidence_ellipse listed12;
  // As stored in engine_point::ell: majors of planes 12, 13, 23, minors, then
  // orientations. 1 dimension: only the majors of planes 13 and 23 (both the
  // third standard deviation); 2 dimensions: plane 12 as listed; 3 dimensions:
  // every plane recomputed, a plane with one fixed axis getting phi pi.
  std::array<double, 9> ell{};
  // Per plane of `ell`: whether its minor axis could be told.
  std::array<bool, 3> minor_told{true, true, true};
};
point_precision point_ellipses(const cofactor_matrix& q, const int unknowns[3], int dim, double s);

// Standard deviations of a station's rotations 1..3, distance-meter constant and
// scale, from its other-unknown indices n1[5].
std::array<double, 5> station_deviations(const cofactor_matrix& q, int ncoord, const int n1[5],
                                         double s);
// Standard deviations of tx, ty, tz, rx, ry, rz and scale of one lump epoch
// whose seven unknowns follow each other from other unknown `first`.
std::array<double, 7> lump_deviations(const cofactor_matrix& q, int ncoord, int first, double s);

// Relative precision of two points from the variances and covariances of their
// coordinate differences.
struct relative_precision {
  std::array<double, 3> sd{};  // 0 where the difference variance is at most 1e-10
  std::array<confidence_ellipse, 3> planes;  // 12, 13, 23; zero unless both variances are positive
};
// Empty unless all three coordinates of both points are unknowns.
std::optional<relative_precision> relative_ellipses(const cofactor_matrix& q, const int from[3],
                                                    const int to[3], double s);
