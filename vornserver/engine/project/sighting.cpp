/*
 * Turns the raw rows of a sighting into weighted equations for a least-squares adjustment, then
 * solves and reports it. A sigma that read_sighting leaves at 0 makes sight_equations drop that
 * observation. The others are linearised at the given station and angles, add_weighted sums them
 * into packed normal equations, and solve_normal replaces these by their inverse, the form in
 * which the print functions expect `q`. No state is kept between calls; the caller owns the
 * arrays.
 */
#include "sighting.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "project/listing.h"
#include "project/packed.h"
#include "project/project.h"
#include "project/rotation.h"

namespace {

using matrix = double[3][3];

// `out` must not be `a` or `b`: its elements are cleared and summed while both inputs are still
// being read.
void multiply(const matrix a, const matrix b, matrix out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      out[r][c] = 0.0;
      for (int k = 0; k < 3; ++k) out[r][c] += a[r][k] * b[k][c];
    }
}

// The three factors of M = Rx(a1) Ry(a2) Rz(a3), or with `derived` set one
// factor replaced by its derivative, which gives dM/da of that angle.
void rotation_factors(const double angles[3], int derived, matrix factors[3]) {
  for (int i = 0; i < 3; ++i) {
    const double c = std::cos(angles[i]), s = std::sin(angles[i]);
    const bool d = i == derived;
    matrix& f = factors[i];
    std::memset(f, 0, sizeof f);
    // The derivative turns cos into -sin, sin into cos and the constant 1 into 0. For angle 0 that
    // gives cc = 0, ss = 1, one = 0, so the derived Rx keeps just f[1][2] = 1 and f[2][1] = -1.
    const double cc = d ? -s : c, ss = d ? c : s, one = d ? 0.0 : 1.0;
    if (i == 0) {
      f[0][0] = one;
      f[1][1] = cc, f[1][2] = ss, f[2][1] = -ss, f[2][2] = cc;
    } else if (i == 1) {
      f[1][1] = one;
      f[0][0] = cc, f[0][2] = -ss, f[2][0] = ss, f[2][2] = cc;
    } else {
      f[2][2] = one;
      f[0][0] = cc, f[0][1] = ss, f[1][0] = -ss, f[1][1] = cc;
    }
  }
}

// Each angle occurs in one factor, so the product rule leaves a single term: the same product with
// that factor derived.
void rotation_derivative(const double angles[3], int angle, matrix out) {
  matrix factors[3], xy;
  rotation_factors(angles, angle, factors);
  multiply(factors[0], factors[1], xy);
  multiply(xy, factors[2], out);
}

// The sigma of a usable observation; 0 marks an unusable one.
double usable_sigma(double value, double sigma) {
  return std::isfinite(value) && std::isfinite(sigma) && sigma > 0.0 ? sigma : 0.0;
}

const edit_mes* first_match(const edit_mes* rows, int count, const edit_mes& direction,
                            bool selected_only) {
  for (int i = 0; i < count; ++i) {
    const edit_mes& row = rows[i];
    if (selected_only && row.sel <= 0) continue;
    if (std::strcmp(row.source, direction.source) == 0 &&
        std::strcmp(row.target, direction.target) == 0)
      return &row;
  }
  return nullptr;
}

}  // namespace

bool read_sighting(const project& run, const edit_mes& direction, bool selected_only,
                   bool with_distance, sighting& out) {
  out = sighting{};
  const double hz = run.rawtoh(1, direction.real);
  // Exactly 2 pi counts as an invalid reading, as does a non-finite one; `out` is then still all
  // zeros.
  if (!std::isfinite(hz) || hz == 2.0 * run.pi) return false;
  out.hz = hz;  // the closed-form starts use it even without a usable sigma
  out.shz = usable_sigma(hz, run.rawtoh(0, direction.std));
  if (const edit_mes* vertical = first_match(run.edit_dir2, run.n_dir2, direction, selected_only)) {
    const double v = run.rawtov(1, vertical->real);
    // Exactly pi plays the same part for the vertical angle, but drops this observation alone; the
    // direction stays in use.
    out.sv = v == run.pi ? 0.0 : usable_sigma(v, run.rawtov(0, vertical->std));
    if (out.sv > 0.0) out.v = v;
  }
  if (with_distance)
    if (const edit_mes* distance =
            first_match(run.edit_dist, run.n_dist, direction, selected_only)) {
      out.sd = usable_sigma(distance->real, distance->std);
      if (out.sd > 0.0) out.d = distance->real;
    }
  return true;
}

instrument_view view_of(const double m[3][3], const double station[3], const double target[3]) {
  instrument_view view;
  for (int k = 0; k < 3; ++k) view.delta[k] = target[k] - station[k];
  for (int j = 0; j < 3; ++j)
    view.l[j] = m[0][j] * view.delta[0] + m[1][j] * view.delta[1] + m[2][j] * view.delta[2];
  view.h = std::hypot(view.l[0], view.l[1]);
  view.s = std::hypot(view.h, view.l[2]);
  return view;
}

// Fills `out` without gaps, in the order direction, vertical angle, distance. The partials divide
// by h and s, so the target must not lie on the instrument's vertical axis. Moving the station by
// dS changes l by -M^T dS, which gives the station partials their signs.
int sight_equations(const double angles[3], const double station[3], const double target[3],
                    const sighting& seen, bool with_distance, sight_equation out[3]) {
  matrix m;
  rotation_matrix(angles[0], angles[1], angles[2], m);
  const instrument_view view = view_of(m, station, target);
  const double* l = view.l;
  const double h = view.h, s = view.s, h2 = h * h, s2 = s * s;

  // dl/da of each angle, for the rotation partials.
  double dl[3][3];
  for (int a = 0; a < 3; ++a) {
    matrix dm;
    rotation_derivative(angles, a, dm);
    for (int j = 0; j < 3; ++j)
      dl[a][j] = dm[0][j] * view.delta[0] + dm[1][j] * view.delta[1] + dm[2][j] * view.delta[2];
  }

  int count = 0;
  if (seen.shz > 0.0) {
    sight_equation& e = out[count++];
    // The two angles can lie on either side of the cut at pi: observed 3.1 and computed -3.1
    // differ by 6.2, reduced to about -0.083.
    e.w = reduce_angle(seen.hz - std::atan2(l[1], l[0]));
    e.sigma = seen.shz;
    for (int k = 0; k < 3; ++k) e.station[k] = (m[k][0] * l[1] - m[k][1] * l[0]) / h2;
    for (int a = 0; a < 3; ++a) e.rotation[a] = (l[0] * dl[a][1] - l[1] * dl[a][0]) / h2;
  }
  if (seen.sv > 0.0) {
    sight_equation& e = out[count++];
    e.w = seen.v - std::asin(l[2] / s);
    e.sigma = seen.sv;
    for (int k = 0; k < 3; ++k) e.station[k] = (l[2] * view.delta[k] / s2 - m[k][2]) / h;
    for (int a = 0; a < 3; ++a) {
      const double along = l[0] * dl[a][0] + l[1] * dl[a][1] + l[2] * dl[a][2];
      e.rotation[a] = (dl[a][2] - l[2] * along / s2) / h;
    }
  }
  if (with_distance && seen.sd > 0.0) {
    sight_equation& e = out[count++];
    e.w = seen.d - s;
    e.sigma = seen.sd;
    for (int k = 0; k < 3; ++k) e.station[k] = -view.delta[k] / s;
    for (double& r : e.rotation) r = 0.0;
  }
  return count;
}

void add_weighted(int m, const int* index, double w, const double* e, double sigma, double* norm,
                  double* t) {
  // Room for the misclosure and at most six coefficients. Dividing both by sigma makes their
  // products carry 1/sigma^2: w = 0.01 with sigma 0.002 enters as 5. Sigma must be above 0.
  double row[7];
  row[0] = w / sigma;
  for (int k = 0; k < m; ++k) row[k + 1] = e[k] / sigma;
  add_observation(m, index, row, norm, t);
}

// When the inversion fails, `corrections` stays unwritten; with a non-finite result it is filled
// in full, yet false is returned.
bool solve_normal(double* norm, const double* t, int n, double* corrections) {
  if (invert_packed(norm, n) != 0) return false;
  bool finite = true;
  for (int k = 0; k < n; ++k) {
    corrections[k] = 0.0;
    for (int j = 0; j < n; ++j) corrections[k] += norm[packed_index(k, j)] * t[j];
    finite = finite && std::isfinite(corrections[k]);
  }
  return finite;
}

// One turn at most is added or taken, so the argument must lie within [-3 pi, 3 pi]; exactly pi or
// -pi is returned as it is.
double reduce_angle(double angle) {
  constexpr double pi = std::numbers::pi;
  if (angle > pi) return angle - 2.0 * pi;
  if (angle < -pi) return angle + 2.0 * pi;
  return angle;
}

void print_sigmas(std::FILE* file, double* q, int first, double floor) {
  double sigma[3];
  for (int k = 0; k < 3; ++k) {
    double& diagonal = q[packed_index(first + k, first + k)];
    // This writes into `q`, so a later reader of the same array sees the 0 too. With a floor of 0
    // or more, no negative diagonal reaches the square root.
    if (diagonal < floor) diagonal = 0.0;
    sigma[k] = std::sqrt(diagonal);
  }
  listing_printf(file, "%37.5lf%15.6lf%15.6lf\n", sigma[0], sigma[1], sigma[2]);
}

void print_ellipse(std::FILE* file, const double* q) {
  double major, minor, phi;
  ellipse_axes(q[packed_index(0, 0)], q[packed_index(1, 1)], q[packed_index(1, 0)], major, minor,
               phi);
  listing_printf(file, "%37.5lf%15.6lf%15.1lf\n", major, minor, phi * 180.0 / std::numbers::pi);
}

void print_residuals(std::FILE* file, const std::string& name, const instrument_view& view,
                     const sighting& seen, bool with_distance) {
  const double gon = 200.0 / std::numbers::pi;
  listing_printf(file, "%s %12.6lf%12.6lf", name.c_str(),
                 reduce_angle(seen.hz - std::atan2(view.l[1], view.l[0])) * gon,
                 (seen.v - std::asin(view.l[2] / view.s)) * gon);
  if (with_distance)
    listing_printf(file, "%15.6lf\n", seen.d - view.s);
  else
    listing_printf(file, "\n");
}

// Gram-Schmidt on the two differences. For (0,0,0), (2,0,0) and (1,3,0), along = 2/4 = 0.5 cuts w
// from (1,3,0) to (0,3,0), and the columns become the unit axes.
int frame_triad(const double p0[3], const double p1[3], const double p2[3], double columns[3][3]) {
  double u[3], w[3];
  for (int k = 0; k < 3; ++k) u[k] = p1[k] - p0[k], w[k] = p2[k] - p0[k];
  const double uu = u[0] * u[0] + u[1] * u[1] + u[2] * u[2];
  // Squares are compared, so the limit is a length of 1e-6.
  if (uu < 1e-12) return 1;
  const double along = (w[0] * u[0] + w[1] * u[1] + w[2] * u[2]) / uu;
  for (int k = 0; k < 3; ++k) w[k] -= along * u[k];
  const double ww = w[0] * w[0] + w[1] * w[1] + w[2] * w[2];
  if (ww < 1e-12) return 2;
  const double nu = std::sqrt(uu), nw = std::sqrt(ww);
  for (int k = 0; k < 3; ++k) u[k] /= nu, w[k] /= nw;
  const double z[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2],
                       u[0] * w[1] - u[1] * w[0]};
  for (int k = 0; k < 3; ++k) {
    columns[k][0] = u[k];
    columns[k][1] = w[k];
    columns[k][2] = z[k];
  }
  return 0;
}
