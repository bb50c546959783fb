#pragma once

// Approximate position of one target from stations with known position and
// orientation: the polar point of a distance-measuring instrument or the meeting
// point of two theodolite rays, then a weighted least-squares intersection of
// all sightings. Reports into its own file.

#include <string>
#include <vector>

#include "sighting.h"

// One sighting station with known position and angles.
struct sta_obs {
  std::string name;
  double S[3];
  double rot[3];
  sighting seen;
};

class intersection {
public:
  // Creates (overwrites) the report file `report` and reserves room for `n`
  // rows; `ready` tells whether both worked.
  intersection(const std::string& report, int n);
  bool ready() const { return file_ && reserved_; }

  // Adds a row while fewer than `n` are there; trackers must come first.
  void add(const sta_obs& row, bool tracker);

  // Returns 0 with X solved, 1 too few stations, 2 the target too close to a
  // station, 4 singular normal equations (also parallel rays) or a non-finite
  // result, 5 no convergence.
  int runinter();

  std::string name;
  double X[3] = {};
  double Q[3][3] = {};                // covariance block of the solution, once listed
  std::vector<sta_obs> sta_obs_rows;  // trackers, then theodolites
  int ntrack = 0;
  int ntheo = 0;

private:
  int inter_approx();
  bool too_close();
  bool iterate(int counter, double& correction);
  void print_solution();

  report_file file_;
  bool reserved_ = false;
  int n_;
  double norm_[6] = {};
  double t_[3] = {};
};
