/*
 * Builds the conditions that fix position, orientation and scale of a network. datum_centroid
 * gives the reference point, datum_conditions turns each point's offset from it into sparse terms
 * of condition, unknown and coefficient, and independent_unknowns picks from such terms up to one
 * unknown per condition.
 */
#include "vorn/datum_border.h"

#include <cmath>
#include <utility>

// Each axis has its own mean over the points flagged for it: flagged x values 10 and 20 with an
// unflagged 90 give 15. An axis without flagged points stays 0, as does everything when dim is 1.
void datum_centroid(const engine_point* pts, int npt, int dim, double centroid[3]) {
  for (int k = 0; k < 3; ++k) centroid[k] = 0.0;
  if (dim != 2 && dim != 3) return;
  for (int k = 0; k < dim; ++k) {
    double sum = 0.0;
    int count = 0;
    for (int p = 0; p < npt; ++p) {
      if (pts[p].defdatum[k] != 1) continue;
      sum += pts[p].xpt[k];
      ++count;
    }
    if (count > 0) centroid[k] = sum / count;
  }
}

namespace {

// The rows of one point: coefficient per condition and axis of the unknown.
struct point_rows {
  double c[7][3] = {};
};

// Rows come in the order translations, rotations, scale. In two dimensions an offset of (3, 4)
// gives the rotation row (-4, 3) and the scale row (3, 4). A pair of dim and ndatum without a
// branch keeps all coefficients zero and so yields no terms.
point_rows rows_for(int dim, int ndatum, const double d[3], double height_unit) {
  point_rows rows;
  auto& c = rows.c;
  const double dx = d[0], dy = d[1], dz = d[2];
  if (dim == 1 && ndatum == 1) {
    c[0][2] = height_unit;
  } else if (dim == 2 && (ndatum == 3 || ndatum == 4)) {
    c[0][0] = 1.0;
    c[1][1] = 1.0;
    c[2][0] = -dy;
    c[2][1] = dx;
    if (ndatum == 4) {
      c[3][0] = dx;
      c[3][1] = dy;
    }
  } else if (dim == 3 && ndatum >= 3 && ndatum <= 7) {
    c[0][0] = c[1][1] = c[2][2] = 1.0;
    // Four or five conditions hold only the rotation about the z axis; six or seven hold all three
    // rotations.
    if (ndatum == 4 || ndatum == 5) {
      c[3][0] = -dy;
      c[3][1] = dx;
      if (ndatum == 5) {
        c[4][0] = dx;
        c[4][1] = dy;
        c[4][2] = dz;
      }
    } else if (ndatum >= 6) {
      c[3][1] = -dz;
      c[3][2] = dy;
      c[4][0] = dz;
      c[4][2] = -dx;
      c[5][0] = -dy;
      c[5][1] = dx;
      if (ndatum == 7) {
        c[6][0] = dx;
        c[6][1] = dy;
        c[6][2] = dz;
      }
    }
  }
  return rows;
}

}  // namespace

std::vector<datum_term> datum_conditions(const engine_point* pts, int npt, int dim, int ndatum,
                                         const double centroid[3], double height_unit) {
  std::vector<datum_term> terms;
  // point_rows has seven rows, so a larger ndatum must not reach the loop below.
  if (ndatum < 1 || ndatum > 7) return terms;
  for (int p = 0; p < npt; ++p) {
    const engine_point& point = pts[p];
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = point.xpt[k] - centroid[k];
    const point_rows rows = rows_for(dim, ndatum, d, height_unit);
    for (int c = 0; c < ndatum; ++c) {
      for (int k = 0; k < 3; ++k) {
        const double coefficient = rows.c[c][k];
        if (coefficient == 0.0 || point.defdatum[k] != 1 || point.n0[k] < 0) continue;
        terms.push_back({c, point.n0[k], coefficient});
      }
    }
  }
  return terms;
}

// Gaussian elimination with full pivoting; the pivot columns are the answer. For the conditions
// (2, 0, 1) and (4, 0, 1) the 4 is taken first, half of its row is subtracted, (0, 0, 0.5)
// remains, and the result is columns 0 and 2.
std::vector<int> independent_unknowns(const std::vector<datum_term>& terms, int ndatum,
                                      int unknowns) {
  std::vector<std::vector<double>> conditions(static_cast<std::size_t>(ndatum),
                                              std::vector<double>(unknowns, 0.0));
  for (const datum_term& term : terms) conditions[term.condition][term.unknown] += term.coefficient;
  std::vector<int> chosen;
  for (int step = 0; step < ndatum; ++step) {
    int pivot_row = -1, pivot_column = -1;
    double largest = 0.0;
    for (int r = step; r < ndatum; ++r)
      for (int c = 0; c < unknowns; ++c)
        if (std::fabs(conditions[r][c]) > largest) {
          largest = std::fabs(conditions[r][c]);
          pivot_row = r;
          pivot_column = c;
        }
    // Only zeros are left, so the remaining conditions depend on the earlier ones and fewer than
    // ndatum unknowns are returned.
    if (pivot_row < 0) break;
    std::swap(conditions[step], conditions[pivot_row]);
    const std::vector<double>& pivot_condition = conditions[step];
    for (int r = step + 1; r < ndatum; ++r) {
      const double f = conditions[r][pivot_column] / pivot_condition[pivot_column];
      for (int c = 0; c < unknowns; ++c) conditions[r][c] -= f * pivot_condition[c];
    }
    chosen.push_back(pivot_column);
  }
  return chosen;
}
