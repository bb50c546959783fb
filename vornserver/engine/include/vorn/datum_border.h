#pragma once

// Inner-constraint (datum) conditions of a free network, shared by every solver
// so that a free network gets the same coordinates whichever solver adjusts it.
//
// Condition c (0 .. ndatum-1) holds the coefficients of one datum parameter:
// translations along the free axes, then rotations, then scale, each over the
// points that take part in the datum, taken at their current coordinates
// reduced to the centroid. A coefficient of an unknown stands only where the
// point's datum flag on the axis of that unknown is 1 (one rule for every row
// and every solver), and only where that coordinate is an unknown.

#include <vector>

#include "vorn/records.h"

// One coefficient of a datum condition.
struct datum_term {
  int condition;  // 0 .. ndatum-1
  int unknown;    // coordinate unknown number
  double coefficient;
};

// Mean of the current coordinates per axis over the points whose datum flag on
// that axis is 1; axes 0..1 in two dimensions, 0..2 in three, nothing in one
// (entries without such points stay 0).
void datum_centroid(const engine_point* pts, int npt, int dim, double centroid[3]);

// The coefficients of all `ndatum` conditions, point by point. `height_unit` is
// the coefficient of a height in the single condition of a one-dimensional
// network. A dimension and condition count without a datum form gives nothing.
std::vector<datum_term> datum_conditions(const engine_point* pts, int npt, int dim, int ndatum,
                                         const double centroid[3], double height_unit = 1.0);

// Per condition one unknown below `unknowns`, chosen by elimination with
// complete pivoting on the conditions' coefficients, so that the conditions
// restricted to the chosen unknowns are independent. A solver that eliminates
// these unknowns after the border rows finds the unknowns before them free of
// the datum's defect.
std::vector<int> independent_unknowns(const std::vector<datum_term>& terms, int ndatum,
                                      int unknowns);
