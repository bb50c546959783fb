#pragma once

// The adjustment engine of one run.
//
// The adjustment server creates a `vorn` on a filled project, calls `vornstart`
// and then one solver driver, and deletes it. The object reads the project's
// rows directly and rewrites some of them in place (deselected observations get
// a negated `sel`, fixed status codes a negated value). It owns the engine
// arrays (points, observations, lumps, cameras, image observations, the
// statistics record) and releases them in `clean`; the project's rows, `name`
// and `listing` stay the project's.

#include <cstdio>

#include "project/project.h"
#include "vorn/records.h"

class approximation;
class simplex_solution;
class compact_solution;
class jordan_solution;

class vorn {
public:
  project* pproject;               // not owned
  approximation* papprox;          // set while approximate values are computed
  simplex_solution* psimplex;      // set while the L1 driver runs
  compact_solution* pcompact;      // set while the compact least-squares driver runs
  jordan_solution* pjordan;        // set while the Gauss-Jordan driver runs
  Feedback* pfeedback;             // the project's; not owned
  char* name;                      // the project's name buffer itself
  std::FILE* listing;              // the project's listing; not owned
  int debug, dim, istat;           // copies; dim may be raised to 3 for photographs
  int typ;                         // earth model block, copied
  double r;
  double x0[3];
  double h0;
  int itermax;
  double valstop;
  int reduction, unit;
  int nlump;
  engine_lump* lumps;
  int ncam;
  engine_camera* cams;
  int icon;  // connection mode: 0 none, 1 export, 2 import, 3 both
  int nexport, nimport;
  int* lcon;     // imported (later exported) points; released by the write-back
  double* Qcon;  // packed covariance / weights of the connection; released by the write-back
  struct edit_sta* edit_sta;  // the project's rows, not owned
  int n_sta;
  struct edit_tar* edit_tar;
  int n_tar;
  edit_mes* edit_dist;
  int n_dist;
  edit_mes* edit_difh;
  int n_difh;
  edit_mes* edit_dir1;
  int n_dir1;
  edit_mes* edit_dir2;
  int n_dir2;
  double pi;
  int iapprox;  // 0 none, 1 compute all approximate values, 9 only the marked ones
  engine_point* points;  // stations first, then targets
  int nsta, ntar, npt;
  engine_observation *dist, *difh, *dir1, *dir2;
  int ndist, ndifh, ndir1, ndir2;
  int nweighted;  // weighted values (status 3), plus dim per imported point
  int nfixh;      // fixed heights of the mixed earth model
  double sigma_dist, sigma_difh, sigma_dir1, sigma_dir2;
  double sigma0;  // combined a-priori sigma factor
  engine_observation *obsu, *obsv;  // image coordinate pairs
  int nobsuv;
  double sigma_photo;
  // Fixed x1, x2, x3; fixed rotations 1, 2, 3; calibration constants and scales in use.
  int ia1[8];
  int ncoord, nnuis, ndatum, nunk;
  double datum[7];  // tx, ty, tz, rx, ry, rz, scale of a free network
  run_statistics* temp_res;  // owned

  // Copies the settings, the row pointers and counts from `run` (never null);
  // opens and allocates nothing.
  explicit vorn(project* run);
  // Releases everything the object owns.
  ~vorn();
  // One owner per set of engine arrays: copying would free them twice.
  vorn(const vorn&) = delete;
  vorn& operator=(const vorn&) = delete;

  // Releases the engine arrays and nulls them; a second call releases nothing.
  void clean();
};
