#pragma once

// What one station sees of one target, shared by the resection and the
// intersection pre-checks: the observations read from the rows, the geometry in
// the instrument frame, the weighted observation equations and the report lines.

#include <cstdio>
#include <string>

#include "project/report_file.h"

class project;
struct edit_mes;

// Radians and length unit. A sigma of 0 marks an observation that is missing or
// unusable (invalid reading, zero or non-finite value or sigma): it takes no
// part in the adjustment.
struct sighting {
  double hz = 0, shz = 0;  // direction, counter-clockwise from the first axis
  double v = 0, sv = 0;    // vertical angle (elevation)
  double d = 0, sd = 0;    // distance
};

// Reads the sighting of direction row `direction`, with the vertical angle and,
// when `with_distance`, the distance of the first row with the same source and
// target (with `selected_only`, the first such row with sel > 0). False when
// the direction reading itself is invalid: such a direction sees nothing.
bool read_sighting(const project& run, const edit_mes& direction, bool selected_only,
                   bool with_distance, sighting& out);

// A target P seen from a station S rotated by M: l = M^T (P - S).
struct instrument_view {
  double delta[3];  // P - S
  double l[3];
  double h;  // horizontal distance in the instrument frame
  double s;  // slope distance
};
instrument_view view_of(const double m[3][3], const double station[3], const double target[3]);

// One observation equation: misclosure (observed minus computed, a direction
// reduced into [-pi, pi]), its sigma and the partial derivatives of the
// computed value with respect to the station position and the station angles
// (those with respect to the target position are minus the station's).
struct sight_equation {
  double w;
  double sigma;
  double station[3];
  double rotation[3];
};

// The equations of the usable observations of one sighting (direction,
// vertical angle, and the distance when `with_distance`); returns their count.
int sight_equations(const double angles[3], const double station[3], const double target[3],
                    const sighting& seen, bool with_distance, sight_equation out[3]);

// Adds an equation (misclosure w, coefficients e at the unknowns `index`,
// ascending) with weight 1/sigma^2 to packed normal equations.
void add_weighted(int m, const int* index, double w, const double* e, double sigma, double* norm,
                  double* t);

// Inverts the packed normal matrix of order n in place and forms the
// corrections Q t. False when a pivot vanished or a correction is not finite.
bool solve_normal(double* norm, const double* t, int n, double* corrections);

// An angle reduced into [-pi, pi].
double reduce_angle(double angle);

// "%37.5lf%15.6lf%15.6lf\n" with the square roots of the three diagonal
// elements of the packed inverse `q` from unknown `first` on; a diagonal
// element below `floor` counts as 0 and is set to 0.
void print_sigmas(std::FILE* file, double* q, int first, double floor);
// The error ellipse of the first two unknowns of `q`, angle in degrees.
void print_ellipse(std::FILE* file, const double* q);
// One residual line: direction and vertical angle in gon, then the distance
// when `with_distance`.
void print_residuals(std::FILE* file, const std::string& name, const instrument_view& view,
                     const sighting& seen, bool with_distance);

// Orthonormal frame of three points as the columns of `columns`: the first axis
// along p1 - p0, the second the part of p2 - p0 orthogonal to it, the third
// their cross product. Returns 0, or 1 (2) when p1 - p0 (that second part) is
// too short to give a direction; `columns` is then unset.
int frame_triad(const double p0[3], const double p1[3], const double p2[3], double columns[3][3]);
