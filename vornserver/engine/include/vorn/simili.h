#pragma once

// Seven-parameter similarity transformation between two sets of named 3-D
// points: x2 = s * R(rx, ry, rz) * x1 + t, R in the station rotation
// convention (project/rotation.h), angles in radians. The rotations can be held
// at zero and the scale at a given value. A closed-form start (the quaternion
// of the smallest eigenvalue of the pairs' 4x4 matrix) is refined by weighted
// Gauss-Newton least squares. Each object writes its report to one text file,
// replacing it.

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

struct simili_point {
  char name[16];    // zero-terminated
  double x[3];      // coordinates
  double sigma[3];  // standard deviations per axis; the object may raise them
};

class simili {
public:
  // Codes of startsimili.
  static constexpr int report_not_opened = 1;
  static constexpr int too_few_pairs = 3;
  static constexpr int zero_sigmas_in_set1 = 4;
  static constexpr int zero_sigmas_in_set2 = 5;
  // Codes of runsimili besides 0 (done).
  static constexpr int no_memory = 2;
  static constexpr int degenerate = 3;  // the pairs do not determine the parameters

  // The two sets are the caller's and must outlive the object; `out` receives
  // tx, ty, tz, rx, ry, rz, scale. With `estimate_rotations` 0 the rotations
  // are held at zero. The scale is estimated from 1.0.
  simili(int nset1, simili_point* set1, int nset2, simili_point* set2, double* out,
         int estimate_rotations, std::string report_file = "simili.out");
  // The same with the scale held at `held_scale`.
  simili(int nset1, simili_point* set1, int nset2, simili_point* set2, double* out,
         int estimate_rotations, double held_scale, std::string report_file = "simili.out");
  ~simili();
  simili(const simili&) = delete;
  simili& operator=(const simili&) = delete;

  // Opens the report and pairs each set-1 point with the first set-2 point of
  // its name. Returns 0 ready; 1 report not opened; 2 no memory for the pairs;
  // 3 fewer than three pairs; 4 or 5 some paired point of set 1 only or of set
  // 2 only has a zero standard deviation. When both sets have such points
  // every standard deviation of both sets becomes 1.0 and the result is 0.
  int startsimili();
  // Estimates the parameters, writes the report and fills `out`. Only after
  // startsimili returned 0. Returns 0; 2 no memory for the work arrays;
  // 3 degenerate (the normal matrix is singular, as with collinear points and
  // estimated rotations): `out` is then left untouched.
  int runsimili();

  // Angles of a rotation matrix built in the convention above.
  static void rotation_angles(const double R[3][3], double& rx, double& ry, double& rz);

private:
  // Parameter vector: tx, ty, tz, then rx, ry, rz when estimated, then the
  // scale when estimated.
  bool rotations_estimated() const { return irot != 0; }
  bool scale_estimated() const { return iscale != 0; }
  double scale_of(const std::vector<double>& parameters) const;
  void rotation_of(const std::vector<double>& parameters, double R[3][3]) const;
  // A pair's coordinates reduced to the origins of the sets.
  void reduce(const simili_point& p1, const simili_point& p2, double a[3], double b[3]) const;
  // Weighted normal equations at the parameters into the packed `normal` and `rhs`.
  void normal_equations(const std::vector<double>& parameters, std::vector<double>& normal,
                        std::vector<double>& rhs) const;
  // Sum of squared residuals x2 - (s R x1 + t); with `list` 1 also written to
  // the report.
  double residuals(int list, const std::vector<double>& parameters) const;
  // Rotation of the closed-form start; false when the decomposition did not converge.
  bool closed_form_rotation(double R[3][3], double centroid1[3], double centroid2[3]) const;
  void report_parameters(int iterations, const std::vector<double>& parameters) const;

  int nset1;
  simili_point* set1;
  int nset2;
  simili_point* set2;
  double* out;
  std::FILE* fsim = nullptr;
  std::string report_file;
  std::vector<std::pair<simili_point*, simili_point*>> pairs;
  int irot;    // 1 estimate the rotations; from runsimili on their first index (3) or 0
  int iscale;  // 1 estimate the scale; from runsimili on its index or 0
  int npar = 0;
  double sfix;  // start of an estimated scale, or the held scale
  // While the parameters are estimated the coordinates are reduced to the
  // centroids, and the translation is the one between the reduced sets.
  double origin1[3] = {}, origin2[3] = {};
};
