#pragma once

// Approximate coordinates of one run.
//
// `vorn::vornapprox` builds one `approximation` on the engine arrays, calls
// `approx` and drops it. The object owns nothing: it reads the engine points,
// distances, horizontal directions and zenith angles, computes plane
// coordinates, station orientations (rotation R3 = -orientation) and, in 3-D,
// heights, and writes them into `xpt` and `xex[2]` of the engine points. Every
// message goes to the project's listing.
//
// Status codes as the approximation reads them (engine_point::n0, n1):
// -1 held, 1 free with a usable value, 9 free and to be computed, -9 held in the
// adjustment but to be computed first.

#include <cstdio>
#include <vector>

#include "project/project.h"
#include "vorn/records.h"

struct spread_work;
struct station_pair;
struct scale_bar;

class approximation {
public:
  // Arrays are not owned and must outlive the object; `fixed_counts` points at
  // the engine's eight counters of held values (copied).
  approximation(project* run, engine_point* points, engine_observation* dist,
                engine_observation* dir1, engine_observation* dir2, int nsta, int ntar, int ndist,
                int ndir1, int ndir2, const int* fixed_counts);
  approximation(const approximation&) = delete;
  approximation& operator=(const approximation&) = delete;

  // Computes the approximate values: with `iapprox` 9 only those marked 9 or -9,
  // otherwise every free coordinate and orientation. Returns 0 (also when there
  // was nothing to compute); -1 working memory short; -2 no datum can be held;
  // -12 the network could not be spread; -13 the values computed do not fit
  // the observations (the method takes every instrument as levelled, and a
  // resection from points in nearly one direction goes astray). On every path the status codes come
  // back as they were (-9 as -1, and with any other `iapprox` free codes as 9)
  // and held coordinates and rotations keep their input values.
  int approx(int iapprox);

  // Instrument kind of engine station `i`: 1 measures distances, 0 theodolite,
  // negative as given; 0 for a target or a station without a project row.
  int station_typ(int i) const;

private:
  // Holds a minimal datum (position, orientation, one height) and numbers the
  // unknowns: 0, -2 none possible, -3 negative unknown count.
  int datum_approx();
  // After the spreading, while the computed values hold their unknown numbers:
  // 0 when every observation that meets a computed value agrees with the
  // values within its tolerance, else -13 with the worst misfit listed.
  int fit_check();
  bool computed(const engine_point& p) const;
  void dump_statuses(bool with_calibration);

  // Spreading from what is known (resection, intersection, polar points).
  int spread();
  void start_spread(spread_work& w);
  int start_resec(spread_work& w);
  int resec(int mode, int s, spread_work& w);
  void resec3(int s, const int directions[3], spread_work& w);
  void intersect(int a, int b, int p, spread_work& w);
  int spread_step(int& nleft, int scale, spread_work& w);
  // Heights from the zenith angles; `has` and `z` are npt zeros on entry.
  void spread_heights(std::vector<double>& has, std::vector<double>& z);
  // Places every unknown target station `s` sees from the first other placed
  // station that sees it too.
  void intersect_seen_targets(int s, spread_work& w);

  // Start from the best mutual pair of stations, then onto the control points.
  int colli_spread(int& scale, spread_work& w);
  int buildtabpair(std::vector<station_pair>& table, spread_work& w);
  // Collects the distances between two targets (and lists them, debug); false
  // with a line naming `caller` when memory is short.
  bool scale_bars(std::vector<scale_bar>& bars, const char* caller);
  // Sizes the common list and the solution of a guessed start for n points.
  bool guess_arrays(int n, spread_work& w, const char* caller);
  // Points other than stations a and b that both see.
  int common_shots(int a, int b, spread_work& w) const;
  void pair_frame(int a, int b, spread_work& w);
  int to_control(spread_work& w);
  int t2pt(int p, int q, spread_work& w);
  void shift_1pt(int p, spread_work& w);

  // Start guessed from two stations with common points and zenith angles.
  int guess_spread(int& scale, spread_work& w);
  int guess_o1o2(int it1, int it2, int n, spread_work& w, double& o1, double& o2);
  double guess_check(int n, double o1, double o2, spread_work& w);
  int guess_approx(int n, spread_work& w, double o1, double o2);
  int guess_solve(int n, double& o1, double& o2, spread_work& w);
  int Patch_spread(int s, spread_work& w);

  // Observation helpers shared by the spreading steps.
  int index_of(const engine_point* p) const { return static_cast<int>(p - points); }
  // Horizontal length of distance `d` paired with horizontal direction `k`;
  // false when it cannot be made horizontal.
  bool horizontal_distance(int d, int k, double& length) const;
  // Elevation paired with horizontal direction `k`; 0 when none is paired.
  double paired_elevation(int k) const;
  bool held_plane(int p) const { return points[p].n0[0] == -1 && points[p].n0[1] == -1; }

  project* pproject;
  std::FILE* listing;
  double pi;
  int debug;
  int dim;
  engine_point* points;
  int nsta, ntar, npt;
  engine_observation *dist, *dir1, *dir2;
  int ndist, ndir1, ndir2;
  int ia1[8];  // held x1, x2, x3, R1, R2, R3, calibration constants, scales
  int ntot;    // unknowns of the approximation: coordinates and orientations
};
