#pragma once

// The abstract solver of an adjustment run and the observation equations it forms.
//
// A run driver builds one concrete solver (compact storage, Gauss-Jordan or
// simplex) from a `solution_setup`, runs it and deletes it. The solver reads and
// corrects the engine records in place; it never allocates or frees them.
//
// Unknown order shared by every solver: coordinate unknowns (0 .. ncoord-1,
// targets first, then stations, each point's free axes in axis order); then the
// other unknowns, numbered relative to ncoord (free station rotations, station by
// station; per calibration row its constant then its scale; free camera
// parameters; per lump and non-reference epoch tx, ty, tz, rx, ry, rz, scale);
// then the datum conditions of a bordering solver. -1 means "not an unknown".
//
// Every observation row holds w times the partial derivatives of the computed
// value with respect to the unknowns, at the current values, and the misclosure
// l = w * (observed + reduction - computed); w is the row factor (square root of
// the observation's weight).

#include <array>
#include <cstdio>
#include <exception>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>
#include <vector>

#include "vorn/large_array.h"
#include "vorn/precision.h"
#include "vorn/records.h"

// Observation kinds in the order the statistics and residual listings use them.
enum solution_kind : int {
  kind_distance = 0,
  kind_height_difference = 1,
  kind_horizontal_direction = 2,
  kind_vertical_direction = 3,
  kind_image = 4,
};
constexpr int solution_kind_count = 5;

// Everything a solver takes from the engine front; `make_solution_setup`
// (vorn/solution_setup.h) fills it from a prepared engine object. Pointers are not
// owned. Unknown indices inside the records must already be numbered.
struct solution_setup {
  project* pproject = nullptr;  // settings, listing and feedback of the run
  engine_point* pts = nullptr;  // stations first, then targets
  engine_observation* dist = nullptr;
  engine_observation* difh = nullptr;
  engine_observation* dir1 = nullptr;  // horizontal directions
  engine_observation* dir2 = nullptr;  // vertical directions (elevation angles)
  int nsta = 0, ntar = 0;
  int ndist = 0, ndifh = 0, ndir1 = 0, ndir2 = 0;
  int nweighted = 0;  // weighted (status 3) values
  int nspecial = 0;   // special height points of the mixed earth model
  double sigma_dist = 1.0, sigma_difh = 1.0, sigma_dir1 = 1.0, sigma_dir2 = 1.0;
  double s0 = 1.0;  // combined a-priori sigma
  int reduction = 0;
  int ncoord = 0;   // coordinate unknowns
  int nother = 0;   // other (nuisance) unknowns
  int ndatum = 0;   // datum conditions of a free network
  int total = 0;    // ncoord + nother
  std::array<double, 7> datum{};  // tx, ty, tz, rx, ry, rz, scale
  int nlump = 0;
  engine_lump* lumps = nullptr;
  int conmode = 0;  // 0 none, 1 export, 2 import, 3 both
  int nexport = 0, nimport = 0;
  int* lcon = nullptr;      // first coordinate unknown of each imported point
  double* Qcon = nullptr;   // packed weight matrix of the imported points
  int nobsuv = 0;
  engine_observation* obsu = nullptr;
  engine_observation* obsv = nullptr;
  double sigma_photo = 1.0;
  int ncam = 0;
  engine_camera* cams = nullptr;
  run_statistics* stats = nullptr;  // null for error propagation and L1 runs
};

// The projection of one image observation at the current values: d = object
// point - camera station, u = rot^T d in the camera frame, the image-plane
// coordinates x, y (focal length unit) with r2 = x^2 + y^2, and the computed
// image coordinates U, V in pixels.
struct image_projection {
  double d[3];
  double u[3];
  double x, y, r2;
  double U, V;
};

// Cosines and sines of a station's three rotations.
struct rotation_terms {
  double ca, sa;  // about axis 1
  double cb, sb;  // about axis 2
  double cg, sg;  // about axis 3
};

class name_index;
struct residual_critical_values;

class solution {
public:
  // Copies the settings of the project (feedback, run name, listing, istat,
  // debug, dim, earth model, itermax, valstop) and the setup. Allocates nothing.
  explicit solution(const solution_setup& setup);
  virtual ~solution() = default;
  solution(const solution&) = delete;
  solution& operator=(const solution&) = delete;

  // Observation rows that the last pass had to leave out, per solution_kind: a
  // direction without horizontal extent in the station frame, a distance whose
  // reduction is impossible, both rows of an image point in the plane of its
  // camera's centre. They carry no information in that pass, so the degree of
  // freedom must not count them.
  int skipped_rows(solution_kind kind) const { return skipped[kind]; }
  int skipped_rows() const;
  // Observations whose weight (the square of the row factor) is 0 in working
  // precision, counted when the residuals were last formed: they take no part
  // in the adjustment, so the degree of freedom must not count them either.
  int weightless_rows() const;

  // Statistics of an adjusted run (istat 1; -2 error propagation only): inverts
  // the normal matrix, forms every residual with its standard deviation, tests
  // the variance factor, flags and classifies the residuals, and stores the
  // standard deviations and confidence ellipses in the engine records and the
  // project's relation rows; an exporting run (conmode 1 or 3) with a degree
  // of freedom, or an error propagation, then packs the exported points'
  // cofactors (writeQcon). Finishes the solver on every path. Returns 0; -5
  // the inverse failed; -1 the histogram arrays could not be allocated or
  // memory ran out in the statistics (the record is then left zero). A
  // failure lists and feeds back what failed and how much memory it wanted.
  int inversion();

  // The Gauss-Newton iteration: prepares the solver, then forms, solves and
  // applies the normal equations pass by pass until the largest coordinate
  // correction is at most `valstop` (see tests_convergence), for one untested
  // pass (istat -1) or for none (istat -2); lists corrections and final results.
  // Returns 0; -2 prepare failed; -3 resolution failed; -4 a correction was
  // not finite or beyond the divergence limit, or no convergence within
  // `itermax` + 1 passes. Every failure has released the solver's arrays;
  // after 0 with istat 1 or -2 they stay for the inversion. Memory that runs
  // out (or a failed task) ends it with -2 in the preparation and -3 later,
  // listing and feeding back what failed and how much memory it wanted.
  int run();

  // After the inversion of an exporting run: whether the cofactors of the
  // exported points were packed into Qcon, and how many points that kept.
  bool covariance_exported() const { return exported; }
  int export_count() const { return nexport; }

protected:
  // What each concrete solver provides.
  // Releases every array the solver allocated; runs at most once per run.
  virtual void finish() = 0;
  // Writes the solver's banner to the listing.
  virtual void banner() = 0;
  // Dumps the normal equations to the listing (debug 9).
  virtual void debugnormal() = 0;
  // Allocates the normal equations for `total` unknowns; 0 on success.
  virtual int prepare() = 0;
  // Starts the normal equations of one pass.
  virtual void init_normal() = 0;
  // Solves them into `delta`, in unknown order; 0 on success.
  virtual int resolution() = 0;
  // Accumulates the row in `a`/`ia` (ncoef coordinate coefficients) and `b`/`ib`
  // (nother_coef other coefficients, indices relative to ncoord) with the
  // weighted misclosure l. Indices within each part are distinct.
  virtual void add_row(int ncoef, int nother_coef, double l) = 0;
  // Inverts the normal matrix for `cofactors`; 0 on success.
  virtual int inverse_normal() = 0;
  // Tells the feedback channel that the normal equations are singular, with
  // the solver's own account of where (written to the listing as well).
  void report_singular(const std::string& where) const;
  // Whether the passes go on until the corrections fall to `valstop`: in least
  // squares when adjusting (istat 0 and 1); a single pass of istat -1 is not
  // tested.
  virtual bool tests_convergence() const { return istat >= 0; }
  // Called after each tested pass with its largest coordinate correction:
  // true when that pass was one of the solver's start passes, which bring the
  // values near the solution before its own passes begin and count neither
  // as an iteration nor towards convergence. The solver ends them within a
  // bounded number of passes. None by default.
  virtual bool start_pass_done(double largest) {
    (void)largest;
    return false;
  }
  // The inverse after inverse_normal, until finish: by default the full
  // row-major `inverse`.
  virtual cofactor_matrix cofactors() const;

  // Residuals, their standard deviations and the variance components, from the
  // inverse. Sets dofc (total redundancy) and the component of each kind with
  // observations; returns the weighted square sum vPv.
  double residual_covariances(double& dofc, double components[solution_kind_count]);
  // One kind of observations: stores res and sres, adds to vPv and the
  // redundancy, returns the kind's variance component.
  double residual_covariance(solution_kind kind, double& vpv, double& redundancy);
  // Cofactor of the residual whose row (coefficients times p) is in the buffer.
  double residual_cofactor(int ncoef, int nother_coef, double p) const;
  // Degree of freedom and variance-factor tests; fills the statistics record and
  // returns sigma a posteriori, or -1.0 without degree of freedom.
  double variances(double vpv, double dofc, const double components[solution_kind_count]);
  // Sizes the histogram arrays for nclass classes: 0, or -6 when memory is short.
  int statalloc();
  // Lists and tests every residual (scaled by sigma a posteriori s), stores the
  // flag words and counts, and the histograms with their goodness of fit.
  void residual_tables(double s, double dofc);
  // Standard deviations and confidence ellipses scaled by s, listed and stored.
  void standard_deviations(double s);
  // First engine point named `point_name` in `names` (the engine points by
  // name): its index; -1 none; -2 its first two coordinates are not both
  // unknowns.
  int relation_point(const name_index& names, const char* point_name) const;
  // Relative precision of relation row `row` between engine points i and j.
  void relative_ellipse(int row, int i, int j, double s);
  // Tells the listing and the feedback channel of the planes (0 12, 1 13,
  // 2 23) of the ellipse of `what` whose minor axis could not be told.
  void report_untold_minor_axes(const std::string& what, const std::array<bool, 3>& told) const;

  // Connection export: the selected rows marked for export (targets first)
  // whose coordinates are consecutive unknowns give their first unknown to
  // lcon and their cofactor block, packed, to Qcon; nexport becomes their
  // number. The others are reported.
  void writeQcon();
  // Writes "interplus.cov" beside the listing: coordinates, rotations and the
  // cofactor block of the stations named in `stations` whose coordinates and
  // rotations are all unknowns; nothing for fewer than two.
  void input_for_interplus(std::istream& stations);
  // For a finishing solver before it releases the inverse: the interplus
  // export of a 3-D run whose inversion succeeded and whose "interplus.sta"
  // exists. An inverse left by failed iterations is never exported.
  void export_for_interplus();

  // Simple residual analysis of a run without statistics: residuals at the
  // adjusted values, their class words, the variance-factor test and the
  // residual tables. Returns 0, or -6 when the class limits cannot be made.
  int justout();
  // Residuals and class words of one kind; returns its weighted square sum.
  double type_residuals(solution_kind kind);
  // The observations of a geodetic kind, their number and type sigma factor.
  engine_observation* observations_of(solution_kind kind) const;
  int observation_count(solution_kind kind) const;
  double type_sigma(solution_kind kind) const;
  // Residual rows of a kind: one per geodetic observation; two per image
  // observation pair, row 2i its u and row 2i + 1 its v observation.
  int residual_rows(solution_kind kind) const;
  engine_observation& residual_observation(solution_kind kind, int row) const;
  // Forms the row of every observation of a kind at the current values and
  // hands it to `visit` with its residual row number (see residual_rows), its
  // row factor p and l = p (observed + reduction - computed); the row buffer
  // then holds the coefficients times p. An observation whose geometry gives
  // no row is passed over. A weightless observation is not visited: its `res`
  // is set to observed + reduction - computed, and it is counted.
  void visit_rows(solution_kind kind, const std::function<void(int i, double p, double l)>& visit);
  // Whether image pair i had its rows in the last pass.
  bool photo_formed(int i) const {
    return static_cast<std::size_t>(i) < formed_pairs.size() && formed_pairs[i] != 0;
  }
  // Listing of the image residuals of a run without statistics, and the file
  // "rejects" of the image points off by more than half a pixel.
  void photo_rejects();
  // Tests, lists and counts the image residuals of a run with statistics.
  void photo_residual_tables(double s, const residual_critical_values& critical);
  // The listing block of one camera; `by_model` leaves out the lines of a
  // three-parameter camera's further parameters.
  static void camera_block(std::FILE* file, const engine_camera& cam, bool by_model);

  // Sends every observation and constraint row of the current pass to
  // add_row, group by group in a fixed order (the L1 tableau numbers its rows
  // in that order).
  void build_normal();
  // Adds `delta` to the unknowns of the engine records and the datum
  // parameters; `pass` only numbers the debug listing.
  void apply_delta(int pass);
  // Removes whole turns, leaving the angle strictly between -2 pi and 2 pi.
  static void reduce_angle(double& angle);
  // Reports the correction of `unknown` that stops the run in `pass`, and
  // finishes the solver.
  void diverged(int pass, int unknown);
  // Listing of the coordinate corrections (and lump transformations in 3-D).
  void corrections();
  // Listing of the adjusted values after the 0-based pass `last`.
  void final_results(int last);

  // Observation rows, one routine per group; each hands its rows to add_row.
  void norm_dist();    // distances, with calibration and reductions
  void norm_difh();    // height differences
  void norm_dir1();    // horizontal directions
  void norm_dir2();    // vertical directions
  void norm_height();  // special height points
  void norm_weight();  // weighted coordinates and rotations
  void norm_lump();    // lump conditions
  void norm_photo();   // image coordinates, two rows per image observation pair

  // Row factor of an observation: the type's sigma factor over the observation's
  // sigma; for a sigma below 1e-7 (project/sigma_floor.h) 1e8 instead of a
  // division by (nearly) zero.
  // Never 0, so that a weighted row can always be unweighted again.
  static double row_factor(double type_sigma, double sigma);
  // Whether a row factor gives the observation no weight at all.
  static bool weightless(double p) { return p * p == 0.0; }

  // Per coordinate unknown, how far its approximate value (x0) lies from the
  // current one (xpt), taken from the first point that carries the unknown;
  // ncoord values, 0 for an unknown no point carries.
  std::vector<double> start_offsets() const;

  // Reduction added to observed distance i by the reduction code. Sets `valid`
  // false (and returns 0) when the height difference of the ends exceeds the
  // observed distance, so that no horizontal distance exists.
  double dist_reduction(int i, bool& valid);
  // Reductions of direction i measured between raised points at a levelled
  // station, to the marks.
  double dir1_reduction(int i);
  double dir2_reduction(int i);

  // Computed image coordinates of pair i with camera `cam` (the station's
  // rotation in `rot`): 0, or -1 with a listing line when the point lies
  // within 1e-7 of the plane through the camera centre parallel to the image.
  int image_coor(int i, const engine_camera& cam, image_projection& p);
  // Coordinate coefficients of image coordinate `axis` (0 u, 1 v) of pair i,
  // wp being the row factor over the pixel size.
  void photo_coefs(int i, int axis, const engine_camera& cam, double wp,
                   const image_projection& p);
  // Rotation and camera-parameter coefficients of the same row.
  void photo_extra(int i, int axis, const engine_camera& cam, double wp,
                   const image_projection& p, const rotation_terms& terms);

  // Builds `rot` from the rotations of the from point of observation i of the
  // kind (1 horizontal direction, 2 vertical direction, 3 image observation) and
  // returns their cosines and sines.
  rotation_terms station_rotation(int kind, int i);
  // u = rot^T d: a coordinate difference in the frame of the station in hand.
  void station_frame(const double d[3], double u[3]) const;

  // Seven-parameter transformation of lump epoch `column`: p becomes
  // scale * R * p + t in place; R (row-major) is returned.
  void lump_transform(const engine_lump& lump, int column, double p[3], double R[3][3]) const;
  // J[k][m] = d p'_k / d (tx, ty, tz, rx, ry, rz, scale)_m at the untransformed p.
  void lump_partials(const engine_lump& lump, int column, const double p[3],
                     const double R[3][3], double J[3][7]) const;

  // Settings copied from the project.
  Feedback* feedback;
  project* pproject;
  char* name;             // the project's run-name buffer
  std::FILE* listing;     // the project's listing
  int istat;
  int debug;
  int dim;
  int typ;                // earth model: 0 none
  double r;               // sphere radius
  double x0[3];           // translation engine frame -> output frame
  double h0;              // height of the origin
  int itermax;
  double valstop;
  double pi;

  // The engine records and counts.
  engine_point* pts;
  engine_observation *dist, *difh, *dir1, *dir2;
  int nsta, ntar, npt;
  int ndist, ndifh, ndir1, ndir2;
  int nweighted;
  int nspecial;
  double sigma_dist, sigma_difh, sigma_dir1, sigma_dir2;
  double s0;
  int reduction;
  int ncoord;
  int nother;
  int ndatum;
  int total;  // ncoord + nother; a bordering solver adds ndatum in prepare
  double datum[7];
  double centroid[3];
  double rot[3][3];  // rotation of the station whose rows are being formed

  // Row buffer, 1-based: a/ia coordinate coefficients and their unknown numbers,
  // b/ib other coefficients and their indices relative to ncoord; entry 0 of
  // ia and ib holds the count.
  double a[8];
  double b[18];
  int ia[8];
  int ib[18];

  // Solver work arrays, empty until the concrete solver sizes them.
  std::vector<double> t;
  std::vector<double> delta;    // corrections of all unknowns, `total` long
  large_array<double> inverse;  // total x total, row-major

  // Statistics settings fixed at construction.
  double level;       // confidence level, percent
  int nclass;         // residual-histogram classes
  double half_range;  // half range of the class limits, standardised units

  int nlump;
  engine_lump* lumps;
  int conmode;
  int nexport, nimport;
  int* lcon;
  double* Qcon;
  int nobsuv;
  engine_observation *obsu, *obsv;
  double sigma_photo;
  int ncam;
  engine_camera* cams;
  run_statistics* stats;

  // Residual histograms, sized by statalloc: class limits, their normal
  // probabilities, counts of all observations and per geodetic kind.
  std::vector<double> class_limit;
  std::vector<double> class_probability;
  std::vector<int> class_count_all;
  std::array<std::vector<int>, 4> class_count;

private:
  // The readings report_left_out has told of in this run.
  std::set<const engine_observation*> told_left_out;

  // What a run was doing, and its code should that fail.
  struct failure_stage {
    const char* what;
    int code;
  };
  // The bodies of run and inversion, which keep `stage` up to date.
  int iterate(failure_stage& stage);
  int invert_and_test(failure_stage& stage);
  // Reports the exception that stopped `stage`, finishes the solver and
  // returns the stage's code.
  int stop_after(const std::exception& failure, const failure_stage& stage);

  // Where one end of an observation stands: its point, and when the observation's
  // epoch moves it through a lump transformation, that transformation.
  struct observation_end {
    const engine_point* point = nullptr;
    const engine_lump* lump = nullptr;  // set only for a transformed end
    int column = -1;                    // epoch column in the lump, -1 untransformed
    double R[3][3] = {};
    double scale = 1.0;
  };
  struct observation_geometry {
    observation_end from, to;
    double d[3];  // to - from, transformed ends taken at the observation's epoch
  };

  // Clears the row buffer.
  void start_row();
  // Appends a coefficient of coordinate unknown `unknown` (-1: none), adding it
  // to an entry of the same unknown.
  void append_coordinate(int unknown, double coefficient);
  // Appends a coefficient of other unknown `index` (relative to ncoord; -1: none).
  void append_other(int index, double coefficient);
  // Hands the buffered row with misclosure l to add_row.
  void emit_row(double l);

  // d = to - from of the observation, ends transformed into its lump epoch.
  observation_geometry observation_vector(const engine_observation& obs) const;
  void place_end(const engine_point* point, int epoch, observation_end& end,
                 double p[3]) const;
  // Coordinate coefficients factor * G of one end, where G = g for an untransformed
  // end and scale * R^T g for a transformed one.
  void add_end_coefficients(const observation_end& end, const double g[3], double factor);
  // The seven lump-parameter coefficients factor * g^T J of a transformed end.
  void add_lump_terms(const observation_end& end, const double g[3], double factor);

  // Both rows of image pair i; false when its image coordinates cannot be
  // computed.
  bool photo_rows(int i, const rotation_terms& terms);
  // The rows of every image pair, counting the pairs left out; `before_pair`,
  // when set, is told each pair's index before its rows.
  void photo_pass(const std::function<void(int i)>& before_pair);

  // Rows of horizontal (kind 1) or vertical (kind 2) directions.
  void norm_directions(int kind);
  // Row of one distance; false when it was left out.
  bool dist_row(int i, double w);
  // Row of one height difference.
  void difh_row(int i, double w);
  // Row of one horizontal or vertical direction; false when it was left out.
  bool dir1_row(int i, double w, const rotation_terms& terms);
  bool dir2_row(int i, double w, const rotation_terms& terms);
  // Tells the feedback channel of a reading `kind` left out of this pass, and
  // why; a reading once per run, however many passes leave it out.
  void report_left_out(const char* kind, const engine_observation& obs, const char* why);

  // Unit vectors of the direction reductions: sphere normal N at the station,
  // chord f between the raised points, chord e between the marks.
  void sphere_vectors(const engine_observation& obs, double N[3], double f[3],
                      double e[3]) const;
  const engine_observation& observation(int kind, int i) const;
  // Brings an angle difference once into [-pi, pi].
  double wrap_once(double angle) const;
  bool is_station(const engine_point* point) const;

  std::array<int, solution_kind_count> skipped{};
  // Per image pair: 1 when the last pass formed its rows.
  std::vector<char> formed_pairs;
  std::array<int, solution_kind_count> weightless_count{};
  bool exported = false;  // writeQcon packed at least one point
  bool inverted = false;  // the inversion succeeded: the inverse may be exported
  // While set, formed rows go here instead of into the normal equations, with
  // their coefficients left in the row buffer.
  std::function<void(double l)> row_sink;
};
