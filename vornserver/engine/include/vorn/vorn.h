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
#include <string>

#include "project/project.h"
#include "vorn/records.h"

struct lump_tables;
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
  // The connection tables outlive `clean` for the results write-back, which
  // releases them (heap_free, leaving null); the destructor releases what is left.
  int* lcon;     // imported (later exported) points
  double* Qcon;  // packed covariance / weights of the connection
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
  // Set once the results write-back ran, with its result.
  bool written_back = false;
  int writeback_result = 0;
  // Set by a least-squares driver whose solver packed the exported points'
  // cofactors into Qcon (with nexport lowered to the points it kept).
  bool covariance_exported = false;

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

  // Writes this run's results into the project: replaces `runresults` with a new
  // record and writes the adjusted calibration values into the `edit_calib` rows.
  // Runs once per object; the destructor runs it when the caller has not, so a
  // caller that wants the outcome calls it before deleting the object. Returns
  // 0; -1 the record could not be created; -2 an array of it could not be
  // allocated; -3 more used project rows than engine rows; -9 the connection
  // file of an exporting run could not be written. After a failure other than
  // -9 `runresults` is null (never a partly filled record); the calibration
  // rows are written all the same.
  int backtoproject();
  // Writes the connection file of an exporting run beside the listing, then
  // gives the name buffer the extension "inp". 0, or -9 when the file cannot
  // be written (the name buffer then stays as it was).
  int write_connection();

  // --- Lump transformations after a run with lump_method 9 ------------------

  // Builds the engine lumps from the adjusted epoch copies of the lumped
  // points: per lump, the similarity transformation from a reference epoch to
  // each other usable epoch (one with at least 3 of the lump's points), into
  // the lump's lists and the listing (each comparison's report goes to
  // "simili.out" beside the listing). With `move` 1 the copies of the epochs
  // compared are moved into the reference frame, and every copy of a point
  // takes the mean of its reference and moved copies. A lump without
  // transformations keeps nep 1. Returns 0, also when single lumps or epochs
  // were skipped with a message; -1, -2 or -3 when a work table or the lumps
  // could not be allocated, with no lumps left.
  int usesimili(int move);
  // Rotation matrix of transformation k of engine lump `lump` (0-based).
  void backtrans(int lump, int k, double R[3][3]) const;
  // Moves engine point `point` back through transformation k of engine lump
  // `lump`: xpt becomes R^T (xpt - t) / scale, R from backtrans.
  void backsol(int lump, int k, const double R[3][3], int point);
  // Releases the engine lumps and their lists; nlump becomes 0.
  void release_lumps();

  // Prepares a run: conversion, checks, approximate values, numbering of the
  // unknowns and the listing summary. Returns 0 ready; -1 conversion failed;
  // -2 lump tables not allocated; -3 datum undefined or observations
  // insufficient; -4 approximate values not computed; -5 error propagation or
  // photographs with coordinates still to be computed; -6 connection table not
  // allocated.
  int vornstart();

  // Adjusts the prepared network by least squares with the compact-storage
  // solver. Makes the statistics record unless istat is -2. Returns the
  // solver's result (0 adjusted; -2, -3, -4 failed stage of the iterations);
  // -1 when the record or the solver cannot be created.
  int vornL2();
  // The same with the Gauss-Jordan solver; the inverse follows for istat 1
  // and -2 only.
  int vornjordan();
  // Adjusts the prepared network in the L1 norm with the simplex solver (one
  // pass at the approximate values, no statistics: `temp_res` stays as it is).
  // Returns the solver's result; -1 when the solver cannot be created.
  int vornL1();

  // --- Conversion of the project into engine arrays -------------------------

  // Counts and checks the rows, allocates the engine arrays and fills them.
  // Returns 0; -1 connection tables not allocated; -2 no usable observation for
  // the dimension; -3 no point or an allocation failed; -4..-7 a distance,
  // height difference, direction or zenith angle could not be converted;
  // -8 photogrammetric input failed; -9 input refused by chk_input. Every
  // failure leaves a listing line and the object safe to delete.
  int fill_vorn();
  // Allocates points, observations, cameras and image observations: 0; -1
  // points or observations; -2 cameras or image observations.
  int vornallocate();
  // Converts the selected stations and targets into engine points (metres,
  // engine codes, calibrations, fixed heights, lumps split over epochs).
  void fill_pt(const lump_tables& tables);
  // Gives the `count` points after engine point `f` the name and codes of `f`
  // with coordinates still to be computed; `kind` (1 station, 2 target) is
  // informative only.
  void duplicate(int kind, int f, int count);
  // Converts the used rows of one observation kind (observation_type 1, 3, 4
  // or 5): 0; -1 unknown source; -2 unknown target; -4 invalid direction
  // reading; -5 invalid zenith reading.
  int fill_measure(int kind, const lump_tables& tables);
  // Index of the first engine point named `point_name`, -1 when none.
  int vornsearch(const char* point_name) const;
  // Splits a residual test word into its five digits (10000 .. 1); a digit
  // other than 0 or 1 gives 0 from that place on.
  static void flagdecode(int flag, int& a, int& b, int& c, int& d, int& e);
  // Diagnostic dump of every engine point to the listing.
  void showpoints();

  // --- Selection and numbering checks (rewrite project rows in place) -------

  // Counts selected stations and targets, export and import points and lumps;
  // clears `ilump` of a point with an undated horizontal direction.
  void chk_numbers(lump_tables& tables);
  // Decides the connection mode and allocates its tables: 0, or -1.
  int chk_connect();
  // Number of used rows of one kind; for directions of an epoch-split run
  // also collects their epochs.
  int selectm(int kind, lump_tables& tables);
  // Fills the split rows of the lumped points and raises nsta and ntar by
  // the extra epoch points.
  void fill_isplit(lump_tables& tables);
  // Ends the work tables; with epochs split or lumps compared after the run
  // (lump_method 9), the run goes on without lumps.
  void clean_templump(lump_tables& tables);
  // Fixes what the dimension leaves out and deselects what it cannot use:
  // 0, or -1, -2, -3 when no usable observation remains for dimension 1, 2, 3.
  int verif();
  // Refuses, with a message naming each faulty row and its points, used rows
  // (points, observations, calibrations of used stations, a-priori lump rows
  // of a run with lumps) holding a number that is not finite, two used points
  // of one name, and a sigma factor that is not positive and finite for a kind
  // with observations: 0, or -1.
  int chk_input();
  // Deselects every used row of one kind, with a message per row.
  void deselall(int kind);
  // Deselects rows naming unknown or deselected points and directions from a
  // target; returns the number deselected.
  int checkm(int kind);
  // Station row index, or n_sta + target row index, of the first row named
  // `point_name`; -1 when neither.
  int searchnam(const char* point_name) const;

  // --- Lump and datum checks -------------------------------------------------

  // Keeps the lumps that can be adjusted with transformation unknowns (3 points,
  // 2 epochs of 3 observed points each), renumbers the points' lumps to the
  // kept ones and builds the engine lumps. 0, also when every lump is dropped;
  // -1 when a table cannot be allocated.
  int lumpcheck();
  // Decides how the datum is defined and refuses networks without one or with
  // points short of observations: 0; -1 free network without enough datum
  // coordinates; -2 bad dimension; -3 inconsistent fixed tilts; -7 a point
  // with too few observations; -22 not enough datum information.
  int datumcheck();

  // --- Run preparation -------------------------------------------------------

  // Marks the coordinates and orientations that need approximate values.
  void trigapprox();
  // Listing summary of the problem: dimension, earth model, counts.
  void summary();
  // Computes approximate values when some are needed or the user asks for
  // them; 0 done or nothing to do, non-zero when they could not be computed.
  int vornapprox();
  // Reduces coordinates for the earth model and numbers every unknown.
  void set_prepare();
  // Keeps the imported points whose coordinates are consecutive unknowns and
  // takes the others out of the connection tables: 0, or -1.
  int set_connect();
  // Listing summary of the unknowns, the connection and the earth model.
  void summary2();
  // Listing of the approximate values with their status flags.
  void outputapprox();

  // --- Photographs and connection import ------------------------------------

  // Counts the cameras in use and the image coordinate lines that name selected
  // points, image by image; deselects (negates `kind` of) an image whose station
  // is no selected station, whose file cannot be read or whose file names at
  // most 3 selected points.
  void count_photo();
  // Fills the engine cameras and one image observation pair per line of a used
  // image with two numbers and a known point. Returns 0; -1 an image whose
  // camera or station is unknown, or a camera without a valid pixel size; -2
  // more cameras or pairs than counted (a file that grew since). Then
  // `nobsuv` is the number of pairs filled.
  int fill_photo();
  // Diagnostic listing of every engine observation and image pair.
  void showmeasures();
  // Reads the imported connection file into the connection tables; switches
  // the import off with messages when it cannot.
  void fill_connect();

  // Sends `line` to the feedback object and writes it with `listing_end` to
  // the listing.
  void report(const std::string& line, const char* listing_end = "\n");
  // The observation rows of a kind (observation_type 1, 3, 4, 5) with their
  // count, and the engine count of that kind.
  edit_mes* rows_of(int kind, int& count);
  int& count_of(int kind);
};
