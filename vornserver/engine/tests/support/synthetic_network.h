#pragma once

// A known network and the observations that see it, written as project rows:
// observed values exact for the true coordinates (plus an error of one's
// choice), free coordinates displaced from the truth.

#include <initializer_list>
#include <string>
#include <vector>

#include "project/project.h"

namespace engine_test {

struct true_point {
  std::string name;
  double x[3];
  bool station;
  int status[3];  // coordinate status codes of the row
};

struct sight {
  int type;      // observation_type
  int from, to;  // indices into the point list
  double error;  // added to the exact value: metres, or radians for angles
  int epoch;     // lump epoch, 0 none
};

class synthetic_network {
public:
  // Adds a point with every coordinate of status `status`; returns its index.
  int add(const std::string& name, double x, double y, double z, bool station, int status = 1);
  void observe(int type, int from, int to, double error = 0.0, int epoch = 0);
  // Every station sees every other point by each of the listed types.
  void observe_all(std::initializer_list<int> types);

  // Observed value at the truth for a station orientation of 0: metres, or
  // the raw reading in gon for directions and zenith angles.
  double value(const project& run, const sight& s) const;

  // Allocates and fills the project's rows for dimension `dim`. Every free
  // coordinate starts up to `offset` away from the truth (a different
  // direction per point), every station is levelled (tilts fixed) with its
  // orientation free and 0.01 rad off. Distances get sigma 1 mm, angles
  // 0.3 mgon. `calibrations` and `relations` rows are allocated empty.
  void fill(project& run, int dim, double offset, int calibrations = 0, int relations = 0) const;

  std::vector<true_point> points;
  std::vector<sight> sights;
};

// Three stations and four targets in the plane, every station seeing every
// other point by distance and direction; stations S1 and S2 held unless `free`.
synthetic_network three_station_plane(bool free = false);

}  // namespace engine_test
