#include <cmath>
#include <cstring>
#include <vector>

#include "datum_frame.h"
#include "project/project.h"
#include "project/rotation.h"
#include "resection.h"

namespace {

// Coordinates of the point with sel 1 named `name`: the last such target row,
// else the last such station row. Points still without approximate values
// would spoil the fit, so they count as absent.
bool known_point(const project& run, const char* name, double x[3]) {
  auto find = [name, x](const auto* rows, int count) {
    for (int i = count - 1; i >= 0; --i)
      if (rows[i].sel == 1 && std::strcmp(rows[i].name, name) == 0) {
        x[0] = rows[i].X1, x[1] = rows[i].X2, x[2] = rows[i].X3;
        return true;
      }
    return false;
  };
  return find(run.edit_tar, run.n_tar) || find(run.edit_sta, run.n_sta);
}

// Height above the reference sphere; the height of the origin cancels in
// every difference and is left out.
double sphere_height(const project& run, const double x[3]) {
  return x[2] + (x[0] * x[0] + x[1] * x[1]) / (2.0 * (run.r + x[2]));
}

struct height_misclosure {
  double w;       // computed minus observed height difference
  double dx, dy;  // plane coordinate differences, target minus source
};

// The misclosures of the selected height differences between known points.
std::vector<height_misclosure> height_misclosures(const project& run) {
  std::vector<height_misclosure> out;
  for (int i = 0; i < run.n_difh; ++i) {
    const edit_mes& row = run.edit_difh[i];
    double from[3], to[3];
    if (row.sel <= 0 || !known_point(run, row.source, from) || !known_point(run, row.target, to))
      continue;
    out.push_back({sphere_height(run, to) - sphere_height(run, from) - row.real, to[0] - from[0],
                   to[1] - from[1]});
  }
  return out;
}

double measure(double sum_of_squares, int n) { return std::sqrt(sum_of_squares) / (n < 1 ? 1 : n); }

}  // namespace

double project::lev_datum(int n, double* a, double* b) {
  double ww = 0, xx = 0, xy = 0, yy = 0, xw = 0, yw = 0;
  for (const height_misclosure& m : height_misclosures(*this)) {
    ww += m.w * m.w;
    xx += m.dx * m.dx;
    xy += m.dx * m.dy;
    yy += m.dy * m.dy;
    xw += m.dx * m.w;
    yw += m.dy * m.w;
  }
  *a = *b = 0.0;
  const double d = xy * xy - xx * yy;
  if (std::fabs(d) > 1e-8) {
    *a = (xy * yw - yy * xw) / d;
    *b = (xy * xw - xx * yw) / d;
  }
  return measure(ww, n);
}

double project::chk_lev_datum(int n, double a, double b) {
  double sum = 0.0;
  for (const height_misclosure& m : height_misclosures(*this)) {
    const double left = m.w - a * m.dx - b * m.dy;
    sum += left * left;
  }
  return measure(sum, n);
}

void change_frame(project& run, const double origin[3], const double angles[3]) {
  double m[3][3];
  rotation_matrix(angles[0], angles[1], angles[2], m);

  // P' = M^T (P - S): the frame of an instrument at S with rotation M.
  auto to_frame = [&](double& x1, double& x2, double& x3) {
    const double d[3] = {x1 - origin[0], x2 - origin[1], x3 - origin[2]};
    x1 = m[0][0] * d[0] + m[1][0] * d[1] + m[2][0] * d[2];
    x2 = m[0][1] * d[0] + m[1][1] * d[1] + m[2][1] * d[2];
    x3 = m[0][2] * d[0] + m[1][2] * d[1] + m[2][2] * d[2];
  };
  for (int i = 0; i < run.n_tar; ++i) {
    struct edit_tar& row = run.edit_tar[i];
    if (row.sel > 0) to_frame(row.X1, row.X2, row.X3);
  }
  // Stations move with the targets, so one whose resection fails below is still
  // in the new frame: rotation M^T M_i.
  for (int i = 0; i < run.n_sta; ++i) {
    struct edit_sta& row = run.edit_sta[i];
    if (row.sel <= 0) continue;
    double own[3][3], moved[3][3];
    rotation_matrix(row.X1rot, row.X2rot, row.X3rot, own);
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c)
        moved[r][c] = m[0][r] * own[0][c] + m[1][r] * own[1][c] + m[2][r] * own[2][c];
    to_frame(row.X1, row.X2, row.X3);
    matrix_to_angles(moved, row.X1rot, row.X2rot, row.X3rot);
  }
  for (int i = 0; i < run.n_sta; ++i) {
    if (run.edit_sta[i].sel <= 0) continue;
    const int count = known_sightings(run, i);
    if (count > 2) run.do_resect(i, count);
  }
}

void project::chg_datum(int station) {
  if (station < 0 || station >= n_sta) return;
  const struct edit_sta& row = edit_sta[station];
  const double origin[3] = {row.X1, row.X2, row.X3};
  const double angles[3] = {row.X1rot, row.X2rot, row.X3rot};
  change_frame(*this, origin, angles);
}
