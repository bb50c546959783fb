#pragma once

// The run container of the adjustment engine, its rows and its run results.
//
// This one declaration is shared by the project library, the engine (`vorn`) and
// the adjustment server: member order and row layouts are a contract between
// them, so fields are only ever appended with the agreement of all three.
//
// Units: lengths in the rows are in the input unit chosen by `project::unit`
// (metre, millimetre or inch); raw angle readings are in gon; rotations are in
// radians. Inside the engine and in `result` everything is metres and radians.
//
// Memory: every array, row list and the `result` record live on the C heap
// (zero-filled `calloc`, released with `free`), see project/heap.h. Whoever
// hands rows to a project (the lump rows) must allocate them the same way.

#include <cstdio>
#include <string>

#include "feedback/Feedback.h"

// Status codes of coordinates, rotations and calibration values (`d1`.., `stat_const`..):
//   negative or 4 fixed; 3 weighted unknown with the matching a-priori sigma;
//   2 free unknown outside the datum of a free network; 1 or other non-negative free unknown.
//
// `sel` of a station or target row: <= 0 not used (negative: deselected together with
// the observations naming it); 1 used with known approximate coordinates; 2 used with
// coordinates still to be computed.
//
// `sel` of an observation row: <= 0 not used (the engine negates it to deselect);
// otherwise the type code, which decides how the value is converted:
enum observation_type : int {
  obs_distance = 1,
  obs_calibrated_distance = 2,  // corrected by the station's distance-meter calibration
  obs_height_difference = 3,
  obs_horizontal_direction = 4,
  obs_zenith_angle = 5,
};

// Widths of the fixed, NUL-terminated name fields.
constexpr int point_name_size = 12;

// One instrument set-up.
struct edit_sta {
  int typ;  // 0 theodolite; > 0 measures distances; 2 also links calibration rows
  char name[point_name_size];
  int sel;
  double X1, X2, X3;           // coordinates, input length unit
  double X1rot, X2rot, X3rot;  // instrument rotations, radians (see project/rotation.h)
  double sx1, sx2, sx3;        // a-priori sigmas of the coordinates, input length unit
  double sx1rot, sx2rot, sx3rot;  // a-priori sigmas of the rotations, radians
  int d1, d2, d3;              // status codes of the coordinates
  int d1rot, d2rot, d3rot;     // status codes of the rotations
  int ilump;                   // lump identifier, 0 none
  int iprimary;                // 1 exported point, 2 imported point, other values none
  int levelled;                // 1 the instrument is levelled
};

// One object point; fields mean what the station fields of the same name mean.
struct edit_tar {
  char name[point_name_size];
  int sel;
  double X1, X2, X3;
  double sx1, sx2, sx3;
  int d1, d2, d3;
  int ilump;
  int iprimary;
};

// One observation (distances, height differences, directions and zenith angles alike).
struct edit_mes {
  int sel;  // observation_type, or <= 0 not used
  char source[point_name_size];
  double h1;  // instrument height above `source`, not scaled by the unit
  char target[point_name_size];
  double h2;    // reflector height above `target`, not scaled by the unit
  double real;  // length unit for types 1..3, raw reading in gon for types 4 and 5
  double std;   // a-priori sigma, same unit as `real` (gon for angles)
  int epoch;    // lump epoch, 0 none
};

// One distance-meter calibration shared by a list of stations.
// Corrected distance = scale * measured + constant.
struct edit_calib {
  int kind;  // < 0 ignored; 0 unused; raised by the engine to 6 (constant), 7 (scale), 13 (both)
  int stat_const;
  int stat_scale;
  double constant;     // length unit; adjusted value written back by the engine
  double scale;        // adjusted value written back by the engine
  double sigma_const;  // a priori on input, adjusted after a run
  double sigma_scale;
  int n_stations;  // entries used in `stations`
  int* stations;   // station row indices; room for n_sta entries, owned by the project
};

constexpr int camera_param_count = 10;

// One camera.
struct edit_cam {
  int use;  // > 0 in use
  char name[point_name_size];
  int npixel_x, npixel_y;
  double pixel_x, pixel_y;  // pixel size, mm
  int status[camera_param_count];   // -1 unused, 4 fixed, 3 weighted (held), else estimated
  double param[camera_param_count];  // param[0] focal length, mm
};

constexpr int image_file_size = 80;
constexpr int image_station_size = 9;
constexpr int image_camera_size = 11;

// One photograph.
struct edit_image {
  int kind;  // > 0 in use: 1 pixel coordinates from a corner, else world units from the centre
  char file[image_file_size];            // image coordinate file
  char station[image_station_size];      // station the image was taken from
  char camera[image_camera_size];        // camera row name
};

// A-priori transformations of one lump; every list holds `n` entries on the C heap
// and is released by the project.
struct edit_lump {
  int id;        // lump identifier, as in `ilump`
  int flag;      // 2 scale held at 1.0; 1 rotations held at 0
  int refepoch;  // reference epoch
  int n;         // epochs listed
  int* epochs;
  int* epoch_status;  // 4 holds that epoch's scale at `scale`
  double* scale;
  double *tx, *ty, *tz;  // translations, metres
  double *rx, *ry, *rz;  // rotations, radians
};

constexpr int relation_source_size = 9;
constexpr int relation_target_size = 15;

// A point pair whose relative precision is wanted; everything after the names is
// written by the solver after the inversion.
struct edit_rel {
  char source[relation_source_size];
  char target[relation_target_size];
  double sx1, sx2, sx3;
  double Major12, Minor12, Phi12;
  double Major13, Minor13, Phi13;
  double Major23, Minor23, Phi23;
};

// The results of one run, built by the engine's write-back and released by
// `project::freerun`. Lengths in metres, angles in radians except direction and
// zenith residuals (gon). A null array is absent. Point rows: stations first, then
// targets; measurement rows: distances, height differences, directions, zenith angles.
struct result {
  int istat;
  int dim;
  int ntheo;  // station rows
  int nobj;   // target rows
  int* typ;   // station index, or ntheo + target index
  int *i1, *i2, *i3;        // status per axis: 1 free, 2 special, 3 weighted, 4 fixed
  double *x01, *x02, *x03;  // approximate coordinates
  double *x1, *x2, *x3;     // adjusted coordinates
  double *sx1, *sx2, *sx3;  // their sigmas (dim 3)
  double *r1, *r2, *r3;     // station rotations (dim 3, stations only)
  double *sr1, *sr2, *sr3;
  int ndist, ndifh, ndir1, ndir2;
  int* selmes;    // row index of the observation in its project array
  double* rmes;   // residual
  double* srmes;  // its sigma (istat 1)
  int *rangeflag, *normflag, *normflag2, *tauflag, *tauflag2;  // residual tests (istat 1)
  int dof;
  double s0;
  double s0post;
  int s0test;  // 1 pass, -1 fail, 0 not run
  double s0dist, s0postdist;
  int chi2dist, nnormdist, nnorm2dist, ntaudist, ntau2dist;
  double s0difh, s0postdifh;
  int chi2difh, nnormdifh, nnorm2difh, ntaudifh, ntau2difh;
  double s0dir1, s0postdir1;
  int chi2dir1, nnormdir1, nnorm2dir1, ntaudir1, ntau2dir1;
  double s0dir2, s0postdir2;
  int chi2dir2, nnormdir2, nnorm2dir2, ntaudir2, ntau2dir2;
  double *Major12, *Minor12, *Phi12;  // confidence ellipses per point row (istat 1 or -2)
  double *Major13, *Minor13, *Phi13;
  double *Major23, *Minor23, *Phi23;
  int nlumptr;  // lump transformation rows
  int *lumpid, *lumpepoch, *lumpref;
  double *tx, *ty, *tz, *rx, *ry, *rz, *scale;
  double *stx, *sty, *stz, *srx, *sry, *srz, *sscale;
};

constexpr int run_name_size = 128;

// The input of one adjustment run. Call order: construct; `projectalloc`; fill the
// rows and settings; optionally `check_edit`; hand to the engine; read `runresults`
// and the rows; destroy. The project owns every array, row list, `runresults` and
// the listing file. It is not copyable: two owners of one set of arrays would free
// them twice.
class project {
public:
  Feedback* pfeedback;  // never null, not owned
  char name[run_name_size];  // run name; the listing file name after `projectalloc`
  std::FILE* listing;        // opened by `projectalloc`, closed by the destructor
  int istat;    // 1 adjust with statistics, 0 adjust only, -2 error propagation, -1 simplex
  int debug;    // non-zero adds diagnostic listing lines; 9 also dumps the normal matrix
  int dim;      // 1 levelling, 2 plane, 3 space
  int typ;      // earth model: 0 none, 1 sphere cartesian, 2 sphere mixed
  double r;     // sphere radius, length unit
  double x0[3]; // translation engine frame -> output frame
  double h0;    // height of the origin
  int itermax;
  double valstop;  // convergence threshold on the largest correction
  struct edit_sta* edit_sta;
  int n_sta;
  struct edit_tar* edit_tar;
  int n_tar;
  edit_mes* edit_dist;
  int n_dist;
  edit_mes* edit_difh;
  int n_difh;
  edit_mes* edit_dir1;  // horizontal directions
  int n_dir1;
  edit_mes* edit_dir2;  // zenith angles
  int n_dir2;
  struct edit_calib* edit_calib;
  int n_calib;
  int photo;  // 1 the project holds cameras and images; the engine then works in 3-D
  struct edit_cam* edit_cam;
  int n_cam;
  struct edit_image* edit_image;
  int n_image;
  double sigma_photo;  // sigma of image coordinates that carry none
  int unit;  // input length unit: 1 mm, 2 inch, other metre
  int reduction;
  double sigma_dist, sigma_difh, sigma_dir1, sigma_dir2;  // a-priori sigma factors
  int lump_method;  // 0 none; 9 a-posteriori similarity transformations; other: unknowns
  struct edit_lump* edit_lump;  // supplied by the caller on the C heap, released here
  int n_lump;
  char confile[run_name_size];  // connection file to import
  struct edit_rel* edit_rel;
  int n_rel;
  result* runresults;  // last run's results, null before one
  double pi;           // the value of pi of every angle conversion

  // Keeps `feedback` (never null) and copies `run_name` into `name`. A run name
  // that does not fit the field is refused with a feedback line and leaves `name`
  // empty, so that `projectalloc` fails instead of opening a wrong listing.
  project(Feedback* feedback, const char* run_name);
  ~project();
  project(const project&) = delete;
  project& operator=(const project&) = delete;

  // Opens the listing (the run name with the last extension of its file part,
  // if any, replaced by ".out"), writes its header and allocates zero-filled rows. A count below 1
  // gives a null array. A project that was allocated before is released first.
  // Returns 0, -3 when the listing cannot be opened or its name does not fit
  // (with a feedback line; rows untouched), or
  // -1..-10 for the array that could not be allocated (stations, targets,
  // distances, height differences, directions, zenith angles, calibrations,
  // relations, cameras, images); arrays allocated before a failure stay in place.
  int projectalloc(int n_sta, int n_tar, int n_dist, int n_difh, int n_dir1, int n_dir2,
                   int n_calib, int n_rel, int n_cam, int n_image);

  // Writes a summary of the stations, targets, cameras and images to the listing.
  void show_edit();

  // Releases a results record and the arrays its own fields say exist. Does not
  // clear `runresults`.
  void freerun(result* run);

  // Angle conversions between raw readings in gon and engine radians. Kind 1:
  // instrument reading convention (an invalid horizontal reading gives 2*pi, an
  // invalid zenith reading pi); kind 2: rawto* plain factor, *toraw sign change
  // only; other kinds: plain factor.
  double rawtoh(int kind, double value) const;
  double rawtov(int kind, double value) const;
  double htoraw(int kind, double angle) const;
  double vtoraw(int kind, double angle) const;

  // Path of a report file `file_name` written by this run: in the directory of
  // the run name (the current directory when the name has none), so runs in
  // different folders never overwrite each other's files.
  std::string report_path(const char* file_name) const;

  // Sends one line to the feedback object.
  void tell(const std::string& line) const;

  // Pre-checks that give approximate values (the input pre-check runs them; they
  // can also run alone). Report files go through `report_path`.
  //
  // Position and angles of station row `station` by resection from its selected
  // directions to targets with sel 1 (`count` rows reserved, the caller's count
  // of such directions). Fewer than three usable sightings: 0, nothing done.
  // Otherwise 0 with the row rewritten (X1..X3rot, sel 1), or a failure code
  // with the row untouched: -1 no report file or rows, 2 a target too close to
  // the station, 4 singular normal equations or a non-finite result, 5 no
  // convergence. Writes "resect.out".
  int do_resect(int station, int count);

  // Position of target row `target` by intersection from the stations with sel 1
  // that sight it (`trackers` + `theodolites` rows reserved). No tracker and
  // fewer than two theodolites: 0, nothing done (not progress). Otherwise 0
  // with the row rewritten (X1..X3, sel 1), or a failure code with the row
  // untouched: -1 no report file or rows, 2 the target too close to a
  // station, 4 singular normal equations or a non-finite result, 5 no
  // convergence. Writes "interplus.out".
  int do_inter(int target, int trackers, int theodolites);

  // Tilts of the frame against the vertical from the selected height
  // differences between points with sel 1: the least-squares fit w = a*dX1 +
  // b*dX2 of their misclosures w (0 and 0 without two independent directions).
  // Returns sqrt(sum w^2) / n (n below 1 counts as 1).
  double lev_datum(int n, double* a, double* b);
  // sqrt(sum (w - a*dX1 - b*dX2)^2) / n over the same height differences.
  double chk_lev_datum(int n, double a, double b);
  // Moves every selected target and station into the frame of station row
  // `station` (its position the origin, its axes the axes), then resects every
  // selected station that sights more than two known targets. A station whose
  // resection fails keeps its moved values.
  void chg_datum(int station);

  // Input pre-check of a 3-D project: counts the selected observations of every
  // station and target, writes them to "project.chk" when the user wants, and
  // offers to compute missing approximate values (`edit_app`). Asks through
  // the feedback channel.
  void check_edit();

  // Blunder check of a 3-D network of distance-measuring stations: keeps one
  // sighting per target (and three per station), deselects the others in the
  // rows, computes approximate values from the kept ones and lists, in the
  // listing, each deselected distance's misclosure.
  void check_blunder();

  // Lists the used images with their station and camera, and for an image
  // whose station still lacks approximate values runs the close-range space
  // resection of "closephoto.in" into "closephoto.out". Changes nothing.
  void check_photo();

private:
  // Spreads known coordinates through the network by resections and
  // intersections, then levels the datum. The counts are those of the selected
  // and known (sel 1) stations and targets. Returns 0.
  int edit_app(int nsel_sta, int nknown_sta, int nsel_tar, int nknown_tar);

  void release();
};
