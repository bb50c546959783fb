#pragma once

// Close-range space resection of one camera: position and angles from three
// object points with known coordinates and their image coordinates (Munjy's
// method), checked on a fourth point.
//
// Camera model: a point P is seen at x = f q1/q3, y = f q2/q3 with
// q = R (P - C), C the projection centre, f the focal length (the unit of the
// image coordinates), and R built from omega, phi, kappa (radians):
//   [ cp*ck   co*sk + so*sp*ck   so*sk - co*sp*ck ]
//   [ -cp*sk  co*ck - so*sp*sk   so*ck + co*sp*sk ]
//   [ sp      -so*cp             co*cp            ]

#include <string>

#include "project/report_file.h"

// Real roots of t^4 + a t^3 + b t^2 + c t + d: their number (0 to 4) with
// the roots in `roots`, each double root given twice.
int solve_quartic(double a, double b, double c, double d, double roots[4]);

// Angles of a rotation built as R above. Returns 0, or 1 when they cannot be
// found (angles unset).
int photo_angles(const double r[3][3], double& omega, double& phi, double& kappa);

class closephoto {
public:
  // Creates (overwrites) the output file at `output`.
  explicit closephoto(const std::string& output);

  bool ready() const { return out_ != nullptr; }

  // Reads the focal length (line 1) and the points (following lines: a point
  // number, X, Y, Z, x, y) of the file at `input`, resects the camera and
  // writes the computation. A line that is not a point is skipped with a
  // line saying so. Returns 0.
  int compute(const std::string& input);
  // The same on the input's text.
  int compute_text(const std::string& text);

private:
  report_file out_;
};
