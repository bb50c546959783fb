#pragma once

// Engine records shared by the engine front (`vorn`) and the solvers. The solvers
// read and correct them in place. Lengths in metres, angles in radians, inside
// the engine frame. All arrays of these records are owned by the `vorn` object
// (project/heap.h allocator) and released by `vorn::clean`.

#include "project/project.h"

// Coordinate codes of `engine_point::n0` before the unknowns are numbered.
enum engine_code : int {
  code_fixed = -1,
  code_unknown = 1,
  code_to_approximate = 9,         // unknown whose approximate value must be computed
  code_fixed_in_approximated = -9, // fixed, on a point whose other values are computed
};

// One point: per station, per target, plus one per extra epoch of a lumped point.
struct engine_point {
  char name[point_name_size];  // duplicates of a lumped point carry the same name
  int typ;                     // 1 station with a levelled instrument, else 0
  double xpt[3];               // coordinates
  double x0[3];                // approximate coordinates, start of the iterations
  double sxpt[3];              // a-priori sigmas; a-posteriori after a 3-D run
  double h;                    // height above the sphere (earth models)
  int n0[3];                   // engine_code; after numbering the unknown index or -1
  double xex[5];               // rotations 1..3, distance-meter constant, scale
  double e0[5];                // approximate or a-priori values of xex
  double sxex[5];              // sigmas of xex
  int n1[5];                   // rotation codes, then calibration references (-1 none)
  int defdatum[8];             // datum role: 1 in, 0 out (status 2), -1 weighted, -3 fixed height
  int ntie;                    // observation ends at the point
  int lump;                    // engine lump number + 1, 0 none
  double ell[9];               // major axes 12,13,23, minor axes, orientations
};

// One observation (the four kinds and image coordinates).
struct engine_observation {
  int typ;  // 1 distance corrected by its station's calibration, else 0; images: camera index
  engine_point* from;  // into the vorn's points array, not owned
  double h1;           // instrument height
  engine_point* to;
  double h2;    // target height
  double val;   // metres, radians or image units
  double sval;  // a-priori sigma, same unit
  double res;   // residual, written by the solver
  double sres;  // its sigma, written by the solver
  int flags;    // residual test digits (see vorn::flagdecode) or residual class word
  int epoch;    // lump epoch, 0 none
};

// One lump; every list holds nep - 1 entries, one per transformation onto the
// reference epoch. The sigma lists exist only when istat is 1 or -2.
struct engine_lump {
  int id;  // lump identifier (the points' ilump)
  int flag;  // 2 scale held at 1.0
  int nep;   // epochs, the reference epoch included
  int refepoch;
  int* iunk;  // first of the seven consecutive unknowns of each transformation
  int* epochs;
  double *tx, *ty, *tz, *rx, *ry, *rz, *scale;
  double *stx, *sty, *stz, *srx, *sry, *srz, *sscale;
};

// One camera in use.
struct engine_camera {
  char name[16];
  double pixel_x;  // pixel size along x, mm
  double cx;       // half the pixel count along x
  double pixel_y;
  double cy;
  int nparam;  // 3 or 10
  double param[camera_param_count];
  int status[camera_param_count];  // -1 not estimated; after numbering the unknown index
};

// Statistics of one observation type in a run with statistics.
struct type_statistics {
  double s0post;  // square root of the type's variance component
  int chi2;       // goodness of fit of the residual histogram: 1 pass, -1 fail, 0 not run
  int nnorm;      // residuals flagged by the normal test
  int nnorm2;     // ... by the normal test at the adjusted level
  int ntau;       // residuals flagged by the tau test
  int ntau2;      // ... by the tau test at the adjusted level
};

// The statistics record of a run (`vorn::temp_res`), filled by the solver.
struct run_statistics {
  int dof;
  double s0post;
  int s0test;  // variance-factor test: 1 pass, -1 fail, 0 not run
  // Distances, height differences, horizontal directions, zenith angles, image coordinates.
  type_statistics types[5];
};
