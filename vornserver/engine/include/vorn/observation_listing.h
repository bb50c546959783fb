#pragma once

// Debug listing of the observations a solver is about to adjust: names, values
// and standard deviations, angles back in gon.

#include <cstdio>

#include "vorn/records.h"

struct observation_lists {
  const engine_observation* dist = nullptr;
  int ndist = 0;
  const engine_observation* difh = nullptr;
  int ndifh = 0;
  const engine_observation* dir1 = nullptr;  // horizontal directions
  int ndir1 = 0;
  const engine_observation* dir2 = nullptr;  // vertical directions
  int ndir2 = 0;
  const engine_observation* obsu = nullptr;  // image coordinates, u and v of one pair
  const engine_observation* obsv = nullptr;  // share an index
  int nobsuv = 0;  // 0 leaves the photo section out
};

// Writes the sections "distances", "height differences", "directions" (paired
// horizontal and vertical lines when both kinds have the same count) and, with
// image coordinates, "photo coordinates". `run` converts angles to gon.
void list_observations(std::FILE* listing, const project& run, int dim,
                       const observation_lists& lists);
