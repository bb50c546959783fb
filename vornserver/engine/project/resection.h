#pragma once

// Approximate position and orientation of one station from targets with known
// coordinates: a closed-form start from three well-spread targets, then a
// weighted least-squares adjustment of all sightings. Reports into its own file.

#include <string>
#include <vector>

#include "sighting.h"

class project;

// One sighted target with known coordinates.
struct tar_obs {
  std::string name;
  double X[3];
  sighting seen;
};

class resection {
public:
  // Creates (overwrites) the report file `report` and reserves room for `n`
  // rows; `ready` tells whether both worked.
  resection(const std::string& report, int n);
  bool ready() const { return file_ && reserved_; }

  // Adds a row while fewer than `n` are there.
  void add(const tar_obs& row);

  // Returns 0 with X and rot solved, 2 a target too close to the station,
  // 4 singular normal equations or a non-finite result, 5 no convergence.
  int runresect();

  int kind = 0;  // 1 measures distances, 2 theodolite, other values no closed-form start
  std::string name;
  double X[3] = {};
  double rot[3] = {};  // a1, a2, a3 of the station rotation, radians
  std::vector<tar_obs> tar_obs_rows;
  int n;

private:
  void resect_approx();
  void choose_points(int chosen[3]) const;
  void new_technic();
  void delambre();
  bool too_close();
  bool iterate(int counter, double& correction);
  void print_solution();

  report_file file_;
  bool reserved_ = false;
  double norm_[21] = {};
  double t_[6] = {};
};

// The number of selected directions of station row `station` whose target
// names a target row with sel 1: the count `do_resect` expects.
int known_sightings(const project& run, int station);
