/*
 * Finds the position and rotation of a camera from points with known object and image coordinates.
 * compute reads the input and hands it to compute_text, which parses the focal length and the
 * points, picks three well-spread points and a check point, and passes them to munjy. munjy turns
 * the resection into a quartic, builds a trial pose from each usable root, with photo_angles
 * supplying the angles, and keeps the pose that images the check point best. Results and failures
 * alike go to the output opened by the constructor; compute and compute_text return 0 in both
 * cases.
 */
#include "project/closephoto.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string_view>
#include <vector>

#include "project/listing.h"
#include "project/rotation.h"
#include "sighting.h"

namespace {

struct image_point {
  double X[3];  // object coordinates
  // Same unit as the focal length, since (x, y, f) is used as the ray through the image point.
  double x, y;  // image coordinates
};

// The centre is in object coordinates and the angles are in radians. Multiplying r by an object
// point minus the centre gives camera coordinates.
struct camera_pose {
  double centre[3];
  double omega, phi, kappa;
  double r[3][3];
};

// Coefficients of a polynomial in t, lowest power first.
using poly = std::array<double, 5>;

// Powers above the fourth are dropped. In munjy nothing is lost, because its products are at most
// of degree 4.
poly times(const poly& a, const poly& b) {
  poly out{};
  for (int i = 0; i < 5; ++i)
    for (int j = 0; i + j < 5; ++j) out[i + j] += a[i] * b[j];
  return out;
}

poly plus(const poly& a, const poly& b, double scale_b) {
  poly out;
  for (int i = 0; i < 5; ++i) out[i] = a[i] + scale_b * b[i];
  return out;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double squared_distance(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot(d, d);
}

// Leading number of a text; false when there is none or it is not finite.
bool read_number(std::string_view& text, double& value) {
  const std::size_t start = text.find_first_not_of(" \t");
  if (start == std::string_view::npos) return false;
  text.remove_prefix(start);
  // from_chars skips no blanks, hence the trimming above, and it refuses a leading plus sign, so
  // "+1.5" is not a number here. The text is then advanced past the number, which lets repeated
  // calls read a line field by field.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || !std::isfinite(value)) return false;
  text.remove_prefix(static_cast<std::size_t>(end - text.data()));
  return true;
}

// A point line: a point number (not used), X, Y, Z, x, y, nothing after.
bool read_point(std::string_view text, image_point& point) {
  double number;
  double* fields[] = {&number, &point.X[0], &point.X[1], &point.X[2], &point.x, &point.y};
  for (double* field : fields)
    if (!read_number(text, *field)) return false;
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

// The three points whose image triangle has the largest height over its
// longest side.
void choose_image_points(const std::vector<image_point>& points, int chosen[3]) {
  // Needs at least three points. The first three remain the choice when no image triangle has a
  // positive height, as when all points lie on one line.
  chosen[0] = 0, chosen[1] = 1, chosen[2] = 2;
  auto side = [&points](int a, int b) {
    const double dx = points[a].x - points[b].x, dy = points[a].y - points[b].y;
    return dx * dx + dy * dy;
  };
  const int n = static_cast<int>(points.size());
  double best = 0.0;
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      for (int k = j + 1; k < n; ++k) {
        double s[3] = {side(i, j), side(i, k), side(j, k)};
        std::sort(s, s + 3);
        const double longest = s[2], a = s[1], b = s[0];
        if (longest <= 0.0) continue;
        // The sides are squared lengths, so this is the squared height over the longest side. For
        // sides 3, 4 and 5 the squares are 9, 16 and 25, giving 16 - 32 * 32 / 100 = 5.76, the
        // square of 2.4.
        const double height = a - (longest + a - b) * (longest + a - b) / (4.0 * longest);
        if (height > best) {
          best = height;
          chosen[0] = i, chosen[1] = j, chosen[2] = k;
        }
      }
}

// Munjy's space resection from points 0..2, checked on point 3. Every real
// depth of the second point is tried; the one whose check point is imaged
// closest wins, and must come within 0.3 image units. Returns 0 or 1.
int munjy(std::FILE* out, double f, const image_point pts[4], camera_pose& pose) {
  const image_point &P1 = pts[0], &P2 = pts[1], &P3 = pts[2], &P4 = pts[3];
  const double d12 = squared_distance(P1.X, P2.X), d23 = squared_distance(P2.X, P3.X),
               d13 = squared_distance(P1.X, P3.X);
  // These are squared distances, so 1e-12 means points closer than 1e-6. The negated comparison
  // also refuses NaN.
  for (auto [d, text] : {std::pair{d12, "D12"}, {d23, "D23"}, {d13, "D13"}})
    if (!(d >= 1e-12)) {
      listing_printf(out, "Pb with %s too small\n", text);
      return 1;
    }
  const double w1[3] = {P1.x, P1.y, f}, w2[3] = {P2.x, P2.y, f}, w3[3] = {P3.x, P3.y, f};
  const double n1 = dot(w1, w1), n2 = dot(w2, w2), n3 = dot(w3, w3), ff = f * f;
  // Ratios of squared distances do not depend on scale, so the first point can be fixed at depth f
  // and the true scale recovered later.
  const double k1 = d12 / d13, k2 = d12 / d23;
  // |p1 - p2|^2 = k1 |p1 - p3|^2 and |p1 - p2|^2 = k2 |p2 - p3|^2 with
  // p1 = w1, p2 = (t/f) w2, p3 = (s/f) w3.
  const double alpha1 = -2.0 * dot(w1, w2) / f / (n2 / ff);
  const double beta1 = 2.0 * k1 * dot(w1, w3) / f / (n2 / ff);
  const double gamma1 = -k1 * n3 / n2;
  const double delta1 = (k1 - 1.0) * n1 / (n2 / ff);
  const double alpha2 = (1.0 - k2) * n2 / ff;
  const double beta2 = -2.0 * dot(w1, w2) / f;
  const double mu = 2.0 * k2 * dot(w2, w3) / ff;
  const double gamma2 = -k2 * n3 / ff;
  // Eliminating s^2 leaves (mu t - e) s = c0 - c1 t - c2 t^2.
  const double rho = gamma2 / gamma1;
  const double c2 = alpha2 - rho, c1 = beta2 - alpha1 * rho, c0 = -n1 - delta1 * rho;
  const double e = beta1 * rho;
  // Putting s = rest / lever into the first equation, first + beta1 s + gamma1 s^2 = 0, and
  // multiplying by lever squared gives a polynomial in t alone.
  const poly first{-delta1, alpha1, 1.0}, lever{-e, mu}, rest{c0, -c1, -c2};
  const poly quartic = plus(plus(times(first, times(lever, lever)), times(rest, lever), beta1),
                            times(rest, rest), gamma1);
  // The solver gets coefficients divided by the leading one, which therefore must not vanish.
  if (!(std::fabs(quartic[4]) >= 1e-12)) {
    listing_printf(out, "Pb with n4 too small\n");
    return 1;
  }
  double roots[4];
  const int count = solve_quartic(quartic[3] / quartic[4], quartic[2] / quartic[4],
                                  quartic[1] / quartic[4], quartic[0] / quartic[4], roots);
  if (count < 1) {
    listing_printf(out, "Only %d real roots in solving for f2\n", count);
    return 1;
  }

  double object[3][3];
  if (const int failed = frame_triad(P1.X, P2.X, P3.X, object)) {
    listing_printf(out, "norm of v%d too small\n", failed);
    return 1;
  }
  double best = INFINITY;
  for (int k = 0; k < count; ++k) {
    const double t = roots[k];
    // A zero divisor makes s infinite or NaN, and the next line then rejects the root.
    const double s = (c0 - c1 * t - c2 * t * t) / (mu * t - e);
    if (!(t > 0.0 && s > 0.0 && std::isfinite(s))) continue;  // both points in front
    double p1[3], p2[3], p3[3];
    for (int i = 0; i < 3; ++i) p1[i] = w1[i], p2[i] = t / f * w2[i], p3[i] = s / f * w3[i];
    // Model length over object length: 50 in the model for 2000 in the object gives 0.025, and
    // dividing a model vector by it yields object units.
    const double scale = std::sqrt(squared_distance(p2, p1) / d12);
    double camera[3][3];
    if (const int failed = frame_triad(p1, p2, p3, camera)) {
      listing_printf(out, "norm of v%d too small\n", failed);
      continue;
    }
    camera_pose trial;
    // Both triads are built from the same three points, one in camera and one in object
    // coordinates, so their product turns object directions into camera directions.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) trial.r[i][j] = dot(camera[i], object[j]);
    if (photo_angles(trial.r, trial.omega, trial.phi, trial.kappa) != 0) {
      listing_printf(out, "Could not compute the angles from matrix\n");
      continue;
    }
    // The camera stands at the model's origin, so the centre is the first point minus its model
    // vector, turned back into the object system and rescaled.
    for (int i = 0; i < 3; ++i)
      trial.centre[i] =
          P1.X[i] - (trial.r[0][i] * p1[0] + trial.r[1][i] * p1[1] + trial.r[2][i] * p1[2]) / scale;
    double q[3];
    for (int i = 0; i < 3; ++i) {
      const double d[3] = {P4.X[0] - trial.centre[0], P4.X[1] - trial.centre[1],
                           P4.X[2] - trial.centre[2]};
      q[i] = dot(trial.r[i], d);
    }
    const double x = f * q[0] / q[2], y = f * q[1] / q[2];
    listing_printf(out, "%12.3lf (%9.3lf) %12.3lf (%9.3lf)\n", x, P4.x, y, P4.y);
    const double miss = std::max(std::fabs(x - P4.x), std::fabs(y - P4.y));
    if (miss < best) {
      best = miss;
      pose = trial;
    }
  }
  // best is still infinite if no root gave a pose, so that case fails here too. The larger of the
  // two axis deviations counts: 0.1 in x and 0.25 in y passes as 0.25. The pose is valid only when
  // 0 is returned.
  if (!(best <= 0.3)) return 1;
  double a1, a2, a3;
  if (matrix_to_angles(pose.r, a1, a2, a3) == 0)
    listing_printf(out, "angles  %15.6lf%15.6lf%15.6lf\n", a1, a2, a3);
  return 0;
}

}  // namespace

// Takes kappa from the first column, then phi, then omega, in radians. A return of 1 leaves the
// three outputs untouched.
int photo_angles(const double r[3][3], double& omega, double& phi, double& kappa) {
  const double k = std::atan2(-r[1][0], r[0][0]);
  const double ck = std::cos(k), sk = std::sin(k);
  // Divides by whichever of cosine and sine is large enough: when the cosine of kappa is at most
  // 0.2 in size, the sine is at least about 0.98.
  const double p =
      std::fabs(ck) > 0.2 ? std::atan2(r[2][0], r[0][0] / ck) : std::atan2(r[2][0], -r[1][0] / sk);
  double o;
  if (std::fabs(std::cos(p)) > 0.1) {
    o = std::atan2(-r[2][1], r[2][2]);
  } else {
    // Near phi = +-pi/2 omega follows from the first two rows instead.
    const double sp = std::sin(p);
    // The first row gives two linear equations for the sine and cosine of omega, and g is their
    // determinant.
    const double g = -sp * sp * ck * ck - sk * sk;
    if (std::fabs(g) >= 1e-5) {
      o = std::atan2(-(sk * r[0][2] + sp * ck * r[0][1]) / g,
                     (sp * ck * r[0][2] - sk * r[0][1]) / g);
    } else {
      const double h = -sp * sp * sk * sk - ck * ck;
      if (std::fabs(h) < 1e-5) return 1;
      o = std::atan2((sp * sk * r[1][1] - ck * r[1][2]) / h,
                     -(ck * r[1][1] + sp * sk * r[1][2]) / h);
    }
  }
  omega = o, phi = p, kappa = k;
  return 0;
}

// Opening for writing discards earlier contents; successive computations on one object add to the
// same report.
closephoto::closephoto(const std::string& output) { out_.reset(std::fopen(output.c_str(), "w")); }

int closephoto::compute(const std::string& input) {
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    listing_printf(out_.get(), "No input file\n");
    return 0;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return compute_text(text.str());
}

// The lines are views into text, which must stay unchanged during the call. A final newline
// produces no extra empty line.
int closephoto::compute_text(const std::string& text) {
  std::FILE* out = out_.get();
  std::vector<std::string_view> lines;
  for (std::string_view rest = text; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  double f = 0.0;
  std::string_view head = lines.empty() ? std::string_view() : lines[0];
  if (!read_number(head, f) || f == 0.0) {
    listing_printf(out, "No focal length on line 1\n");
    return 0;
  }
  listing_printf(out, "f=%9.3lf\n", f);
  std::vector<image_point> points;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].find_first_not_of(" \t") == std::string_view::npos) continue;
    image_point point;
    if (read_point(lines[i], point))
      points.push_back(point);
    else
      listing_printf(out, "Skipped line %zu: not a point\n", i + 1);
  }
  const int n = static_cast<int>(points.size());
  listing_printf(out, "n=%d\n", n);
  if (n < 3) {
    listing_printf(out, "Only %d targets\n", n);
    return 0;
  }

  int chosen[4];
  choose_image_points(points, chosen);
  listing_printf(out, "\nUse Munjy method on points: %d,%d,%d\n", chosen[0], chosen[1], chosen[2]);
  // Takes the lowest index not yet chosen: 0, 2, 3 gives 1. With only three points the search ends
  // at 3, past the last point, so the n == 3 case must replace it before points is indexed.
  chosen[3] = 0;
  while (chosen[3] == chosen[0] || chosen[3] == chosen[1] || chosen[3] == chosen[2]) ++chosen[3];
  if (n == 3) {
    listing_printf(out, "no 4th point...take twice %d\n", chosen[0]);
    chosen[3] = chosen[0];
  }
  image_point used[4];
  for (int k = 0; k < 4; ++k) {
    // The printed indices count accepted points from 0; they are not the point numbers of the
    // input.
    const image_point& p = used[k] = points[static_cast<std::size_t>(chosen[k])];
    listing_printf(out, "%4d %15.6lf%15.6lf%15.6lf\n", chosen[k], p.X[0], p.X[1], p.X[2]);
    listing_printf(out, "%4d %15.6lf%15.6lf\n\n", chosen[k], p.x, p.y);
  }
  camera_pose pose;
  if (munjy(out, f, used, pose) != 0) {
    listing_printf(out, "Pb...\n");
    return 0;
  }
  const double degrees = 180.0 / std::numbers::pi;
  listing_printf(out, "o,p,k:  %15.6lf%15.6lf%15.6lf\n", pose.omega, pose.phi, pose.kappa);
  listing_printf(out, "X,Y,Z: %12.3lf%12.3lf%12.3lf\n", pose.centre[0], pose.centre[1],
                 pose.centre[2]);
  listing_printf(out, "o,p,k: %12.3lf%12.3lf%12.3lf\n", pose.omega * degrees, pose.phi * degrees,
                 pose.kappa * degrees);
  return 0;
}
