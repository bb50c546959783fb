/*
 * Fits a similarity transformation x2 = t + s R x1 to the points two sets share by name, by
 * weighted least squares, with the rotations and the scale each either estimated or held.
 * startsimili opens the report and pairs the points; runsimili may follow only when it returned 0,
 * since it divides by the pair count and writes to that report. runsimili takes start angles from
 * an unweighted quaternion solution, iterates on centroid-reduced coordinates and finally moves
 * the translation back to the sets' own frame. The caller's points are used in place, and both
 * calls may overwrite their sigmas.
 */
#include "vorn/simili.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "project/listing.h"
#include "project/packed.h"
#include "project/rotation.h"
#include "vorn/symmetric_eigen.h"

namespace {

using matrix3 = double[3][3];

// Elementary rotation of the convention about axis 0, 1 or 2, or its
// derivative by the angle.
void axis_rotation(int axis, double angle, bool derivative, matrix3 m) {
  const double c = std::cos(angle), s = std::sin(angle);
  // Entries of the 2x2 block on the other two axes: (c, s; -s, c) for x and z,
  // (c, -s; s, c) for y; the derivative turns c into -s and s into c.
  const double cc = derivative ? -s : c, ss = derivative ? c : s;
  const int i = axis == 0 ? 1 : 0, j = axis == 2 ? 1 : 2;
  const double sign = axis == 1 ? -1.0 : 1.0;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k) m[r][k] = 0.0;
  // The 1 on the axis does not depend on the angle, so in the derivative it stays 0.
  if (!derivative) m[axis][axis] = 1.0;
  m[i][i] = cc;
  m[j][j] = cc;
  m[i][j] = sign * ss;
  m[j][i] = -sign * ss;
}

// `product` must be a different array from `a` and `b`: its elements are written while theirs are
// still being read.
void multiply(const matrix3 a, const matrix3 b, matrix3 product) {
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 3; ++k)
      product[r][k] = a[r][0] * b[0][k] + a[r][1] * b[1][k] + a[r][2] * b[2][k];
}

// dR/d(angle `which`) of R = Rx(a0) Ry(a1) Rz(a2).
void rotation_derivative(const double angles[3], int which, matrix3 d) {
  matrix3 factor[3], partial;
  // Each angle occurs in one factor only, so the derivative of the product is the same product
  // with that one factor differentiated.
  for (int axis = 0; axis < 3; ++axis)
    axis_rotation(axis, angles[axis], axis == which, factor[axis]);
  multiply(factor[0], factor[1], partial);
  multiply(partial, factor[2], d);
}

void apply(const matrix3 m, const double x[3], double y[3]) {
  for (int r = 0; r < 3; ++r) y[r] = m[r][0] * x[0] + m[r][1] * x[1] + m[r][2] * x[2];
}

bool same_point_name(const simili_point& a, const simili_point& b) {
  return std::strncmp(a.name, b.name, sizeof a.name) == 0;
}

}  // namespace

simili::simili(int nset1, simili_point* set1, int nset2, simili_point* set2, double* out,
               int estimate_rotations, std::string report_file)
    : nset1(nset1),
      set1(set1),
      nset2(nset2),
      set2(set2),
      out(out),
      report_file(std::move(report_file)),
      irot(estimate_rotations != 0 ? 1 : 0),
      iscale(1),
      sfix(1.0) {}

simili::simili(int nset1, simili_point* set1, int nset2, simili_point* set2, double* out,
               int estimate_rotations, double held_scale, std::string report_file)
    : simili(nset1, set1, nset2, set2, out, estimate_rotations, std::move(report_file)) {
  // irot and iscale start as flags, 0 for held and 1 for estimated; runsimili turns a nonzero one
  // into a parameter index. sfix is the held scale here, but the start value 1 where the scale is
  // estimated.
  iscale = 0;
  sfix = held_scale;
}

simili::~simili() {
  if (fsim) std::fclose(fsim);
}

int simili::startsimili() {
  fsim = std::fopen(report_file.c_str(), "w");
  if (!fsim) return report_not_opened;
  listing_printf(fsim, "simili.out\n\n");
  try {
    // A set1 point yields at most one pair, so this reservation is never exceeded and emplace_back
    // below has no need to allocate outside the try.
    pairs.reserve(static_cast<std::size_t>(std::max(nset1, 0) + std::max(nset2, 0)));
  } catch (const std::bad_alloc&) {
    return no_memory;
  }
  auto has_zero_sigma = [](const simili_point& p) {
    return p.sigma[0] == 0.0 || p.sigma[1] == 0.0 || p.sigma[2] == 0.0;
  };
  int zeros1 = 0, zeros2 = 0;
  for (int i = 0; i < nset1; ++i) {
    for (int j = 0; j < nset2; ++j) {
      // The first set2 point of that name is taken and the search stops; a name repeated in set1
      // pairs each time with that same point.
      if (!same_point_name(set1[i], set2[j])) continue;
      pairs.emplace_back(&set1[i], &set2[j]);
      zeros1 += has_zero_sigma(set1[i]);
      zeros2 += has_zero_sigma(set2[j]);
      break;
    }
  }
  // Two pairs would leave the rotation about the line joining them free.
  if (pairs.size() < 3) return too_few_pairs;
  if (zeros1 > 0 && zeros2 > 0) {
    // Neither set says how precise it is: every point counts alike.
    for (simili_point* set : {set1, set2})
      for (int i = 0; i < (set == set1 ? nset1 : nset2); ++i)
        for (double& sigma : set[i].sigma) sigma = 1.0;
    return 0;
  }
  if (zeros1 > 0) return zero_sigmas_in_set1;
  if (zeros2 > 0) return zero_sigmas_in_set2;
  return 0;
}

void simili::rotation_angles(const double R[3][3], double& rx, double& ry, double& rz) {
  // Only a matrix that is no rotation leaves the angles undetermined.
  if (matrix_to_angles(R, rx, ry, rz) != 0) rx = ry = rz = 0.0;
}

// Minimises the sum of |b - R a|^2 over the centred pairs, all weighted alike. The lengths of a
// and b do not depend on R, so a scale between the sets does not shift the minimum and need not be
// known yet.
bool simili::closed_form_rotation(double R[3][3], double centroid1[3], double centroid2[3]) const {
  const double n = static_cast<double>(pairs.size());
  for (int k = 0; k < 3; ++k) {
    centroid1[k] = centroid2[k] = 0.0;
    for (const auto& [p1, p2] : pairs) {
      centroid1[k] += p1->x[k] / n;
      centroid2[k] += p2->x[k] / n;
    }
  }
  // Each pair adds M^T M, where M q = 0 says that the quaternion q turns a into b.
  double N[16] = {};
  for (const auto& [p1, p2] : pairs) {
    double a[3], b[3];
    for (int k = 0; k < 3; ++k) {
      a[k] = p1->x[k] - centroid1[k];
      b[k] = p2->x[k] - centroid2[k];
    }
    const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    const double s[3] = {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
    const double M[4][4] = {{0.0, d[0], d[1], d[2]},
                            {-d[0], 0.0, -s[2], s[1]},
                            {-d[1], s[2], 0.0, -s[0]},
                            {-d[2], -s[1], s[0], 0.0}};
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j)
        for (int r = 0; r < 4; ++r) N[i * 4 + j] += M[r][i] * M[r][j];
  }
  double values[4], vectors[16];
  int rotations = 0;
  const bool converged = jacobi_eigen(4, N, values, vectors, rotations);
  sort_eigen(4, values, vectors);
  // The quaternion is the fourth column of the eigenvectors, where the smallest eigenvalue has to
  // stand after sorting: that one makes the summed |M q|^2 least.
  const double q0 = vectors[3], q1 = vectors[7], q2 = vectors[11], q3 = vectors[15];
  // Each entry is quadratic in q, so the eigenvector's arbitrary sign has no effect on R.
  R[0][0] = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;
  R[0][1] = 2.0 * (q1 * q2 - q0 * q3);
  R[0][2] = 2.0 * (q1 * q3 + q0 * q2);
  R[1][0] = 2.0 * (q1 * q2 + q0 * q3);
  R[1][1] = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;
  R[1][2] = 2.0 * (q2 * q3 - q0 * q1);
  R[2][0] = 2.0 * (q1 * q3 - q0 * q2);
  R[2][1] = 2.0 * (q2 * q3 + q0 * q1);
  R[2][2] = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
  return converged;
}

double simili::scale_of(const std::vector<double>& parameters) const {
  // iscale is an index only once runsimili has laid out the parameters; as the initial flag 1 it
  // would pick a translation.
  return scale_estimated() ? parameters[iscale] : sfix;
}

void simili::rotation_of(const std::vector<double>& parameters, double R[3][3]) const {
  if (rotations_estimated())
    rotation_matrix(parameters[3], parameters[4], parameters[5], R);
  else
    rotation_matrix(0.0, 0.0, 0.0, R);
}

// The iterations work on coordinates reduced to the centroids: with large
// coordinates and a small set the rotation columns of the normal matrix would
// otherwise dwarf what tells them apart. `parameters` then hold the
// translation between the reduced sets.
void simili::normal_equations(const std::vector<double>& parameters, std::vector<double>& normal,
                              std::vector<double>& rhs) const {
  double R[3][3], dR[3][3][3];
  rotation_of(parameters, R);
  // dR and dRa stay unset when the rotations are held, so each use of them repeats this condition.
  if (rotations_estimated())
    for (int which = 0; which < 3; ++which) rotation_derivative(&parameters[3], which, dR[which]);
  const double s = scale_of(parameters);
  const double* t = parameters.data();
  std::vector<double> row(static_cast<std::size_t>(npar));
  for (const auto& [p1, p2] : pairs) {
    double a[3], b[3], Ra[3], dRa[3][3];
    reduce(*p1, *p2, a, b);
    apply(R, a, Ra);
    if (rotations_estimated())
      for (int which = 0; which < 3; ++which) apply(dR[which], a, dRa[which]);
    for (int i = 0; i < 3; ++i) {
      // The misclosure's standard deviation, propagated from both points.
      double variance = p2->sigma[i] * p2->sigma[i];
      // s and R are the current estimates, so the weights change with every iteration. With s = 2,
      // no rotation, sigmas of 0.03 in set 1 and 0.08 in set 2, the variance is 0.0064 + 0.0036 =
      // 0.01 and w is 10.
      for (int k = 0; k < 3; ++k) variance += std::pow(s * R[i][k] * p1->sigma[k], 2);
      const double w = 1.0 / std::sqrt(variance);
      std::fill(row.begin(), row.end(), 0.0);
      // The row holds the negated derivatives of the weighted misclosure, so the solution of the
      // normal equations is a correction to be added.
      row[i] = -w;
      if (rotations_estimated())
        for (int which = 0; which < 3; ++which) row[irot + which] = -w * s * dRa[which][i];
      if (scale_estimated()) row[iscale] = -w * Ra[i];
      const double misclosure = w * (s * Ra[i] + t[i] - b[i]);
      for (int r = 0; r < npar; ++r) {
        rhs[r] += row[r] * misclosure;
        // Sums go on top of what is there, lower triangle only; the caller must clear both arrays
        // before each call.
        for (int c = 0; c <= r; ++c) normal[packed_index(r, c)] += row[r] * row[c];
      }
    }
  }
}

// The origins are the centroids while iterating and 0 afterwards, which lets residuals serve both
// frames. They must match the frame of the translation in `parameters`.
void simili::reduce(const simili_point& p1, const simili_point& p2, double a[3],
                    double b[3]) const {
  for (int k = 0; k < 3; ++k) {
    a[k] = p1.x[k] - origin1[k];
    b[k] = p2.x[k] - origin2[k];
  }
}

// Returns the unweighted sum of squares, which runsimili uses only to judge convergence; the table
// is written when `list` is 1.
double simili::residuals(int list, const std::vector<double>& parameters) const {
  double R[3][3];
  rotation_of(parameters, R);
  const double s = scale_of(parameters);
  if (list == 1) listing_printf(fsim, "\nTransformed points versus original\n\n");
  double sum = 0.0;
  for (const auto& [p1, p2] : pairs) {
    double a[3], b[3], Ra[3], v[3];
    reduce(*p1, *p2, a, b);
    apply(R, a, Ra);
    for (int i = 0; i < 3; ++i) {
      v[i] = b[i] - (s * Ra[i] + parameters[i]);
      sum += v[i] * v[i];
    }
    if (list == 1) listing_printf(fsim, "%s %15.6lf%12.6lf%12.6lf\n", p2->name, v[0], v[1], v[2]);
  }
  return sum;
}

void simili::report_parameters(int iterations, const std::vector<double>& parameters) const {
  listing_printf(fsim, "\nAfter %d iterations\n", iterations);
  listing_printf(fsim, "\n%d Parameter Transformation results based on %d pairs\n", npar,
                 static_cast<int>(pairs.size()));
  listing_printf(fsim, "\nTranslation\n");
  for (int k = 0; k < 3; ++k) listing_printf(fsim, "%15.6lf\n", parameters[k]);
  listing_printf(fsim, scale_estimated() ? "\nScale Factor\n" : "\nScale Factor held fixed\n");
  listing_printf(fsim, "%15.6lf\n", scale_of(parameters));
  if (!rotations_estimated()) return;
  listing_printf(fsim, "\nRotation (VORN-lump convention in radians)\n");
  for (int k = 3; k < 6; ++k) listing_printf(fsim, "%15.6lf\n", parameters[k]);
}

int simili::runsimili() {
  std::vector<double> parameters, normal, rhs;
  try {
    // Room for the largest case: 3 translations, 3 rotations and a scale, with 7 * 8 / 2 = 28
    // elements in the packed triangle. Smaller cases use the leading part.
    parameters.assign(7, 0.0);
    normal.assign(28, 0.0);
    rhs.assign(7, 0.0);
  } catch (const std::bad_alloc&) {
    return no_memory;
  }

  double R[3][3], c1[3], c2[3];
  // Failure to converge is only noted, as the rotation found is just a start value or a printed
  // check.
  if (!closed_form_rotation(R, c1, c2))
    listing_printf(fsim, "Too many iterations in routine JACOBI");
  double angles[3];
  rotation_angles(R, angles[0], angles[1], angles[2]);
  if (!rotations_estimated()) {
    listing_printf(fsim, "\nChecks on the significance of rotations\n");
    listing_printf(fsim, "VORN-lump convention in radians\n");
    for (int i = 0; i < 3; ++i) listing_printf(fsim, "%7d%22.6lf\n", i, angles[i]);
    listing_printf(fsim, "\n");
    angles[0] = angles[1] = angles[2] = 0.0;
  }
  // The floor keeps each variance at 1e-12 or more, so the weight's division is defined and w
  // stays at or below 1e6.
  for (const auto& [p1, p2] : pairs)
    for (simili_point* p : {p1, p2})
      for (double& sigma : p->sigma) sigma = std::max(sigma, 1e-6);

  // Translation takes indices 0 to 2, rotations 3 to 5, and the scale comes last: index 6 of 7
  // parameters, or index 3 of 4 when the rotations are held.
  npar = 3;
  if (rotations_estimated()) {
    irot = 3;
    npar += 3;
  }
  if (scale_estimated()) {
    iscale = rotations_estimated() ? 6 : 3;
    npar += 1;
  }
  // Reduced to the centroids the start translation is 0 (t = c2 - s R c1).
  for (int k = 0; k < 3 && rotations_estimated(); ++k) parameters[3 + k] = angles[k];
  if (scale_estimated()) parameters[iscale] = sfix;

  // Must precede the iterations, since reduce subtracts these origins.
  std::copy(c1, c1 + 3, origin1);
  std::copy(c2, c2 + 3, origin2);

  double previous = 99.0, change = 99.0;
  int iterations = 0;
  bool singular = false;
  while (iterations < 50 && change > 1e-6 && !singular) {
    std::fill(normal.begin(), normal.end(), 0.0);
    std::fill(rhs.begin(), rhs.end(), 0.0);
    normal_equations(parameters, normal, rhs);
    ++iterations;
    // The inverse replaces the normal matrix in place, which is why both arrays are rebuilt on
    // every pass.
    singular = invert_packed(normal.data(), npar) != 0;
    if (singular) break;
    for (int r = 0; r < npar; ++r) {
      double step = 0.0;
      for (int c = 0; c < npar; ++c) step += normal[packed_index(r, c)] * rhs[c];
      parameters[r] += step;
    }
    const double sum = residuals(0, parameters);
    // Relative change: a sum falling from 4 to 3 gives 0.25. After an exact fit the previous sum
    // is 0, and the change is set to 0 instead of dividing by it.
    change = previous > 0.0 ? std::fabs(sum - previous) / previous : 0.0;
    previous = sum;
  }
  // A NaN sum also ends the loop, because its comparison with 1e-6 is false, so the parameters are
  // tested here.
  for (double p : parameters) singular = singular || !std::isfinite(p);
  // A scale of zero or below maps the set onto a point or mirrors it.
  singular = singular || !(scale_of(parameters) > 0.0);
  if (singular) {
    listing_printf(fsim, "\nAfter %d iterations\n", iterations);
    listing_printf(fsim, "\nThe %d pairs do not determine the %d parameters: no transformation\n",
                   static_cast<int>(pairs.size()), npar);
    // `out` has not been written at this point and keeps what the caller had in it.
    return degenerate;
  }

  // Back to the sets' own frame: t = c2 + t' - s R c1.
  double Rc1[3];
  rotation_of(parameters, R);
  apply(R, c1, Rc1);
  const double s = scale_of(parameters);
  // With c1 = 10, c2 = 25, s = 2, no rotation and t' = 0, t becomes 25 - 20 = 5, and x = 11 maps
  // to 27 either way. The origins go to 0 in the same step so that the final residuals use the
  // full coordinates with this t.
  for (int k = 0; k < 3; ++k) {
    parameters[k] += c2[k] - s * Rc1[k];
    origin1[k] = origin2[k] = 0.0;
  }

  report_parameters(iterations, parameters);
  for (int k = 0; k < 3; ++k) out[k] = parameters[k];
  // `out` has a fixed layout of translation, rotations, scale. Held rotations are written as 0
  // explicitly because parameters[3] may then be the scale.
  for (int k = 0; k < 3; ++k) out[3 + k] = rotations_estimated() ? parameters[3 + k] : 0.0;
  out[6] = s;
  residuals(1, parameters);
  return 0;
}
