#pragma once

// A solver with nothing behind its observation equations: it forms the rows
// and records them, for the tests of the equations and for the benchmarks
// that time them. The solving operations are never reached.

#include <map>
#include <vector>

#include "vorn/solution.h"

// One row as the solver received it, keyed by unknown number (coordinates) and
// by index relative to the first other unknown (others).
struct recorded_row {
  std::map<int, double> coordinates;
  std::map<int, double> others;
  double l = 0.0;
};

// What every row recorded so far adds up to.
struct row_summary {
  long rows = 0;
  double largest_misclosure = 0.0;  // weighted: in standard deviations of the row
  double sum_of_squares = 0.0;
};

class row_recorder : public solution {
public:
  // Without `keep_rows` only the summary is kept.
  explicit row_recorder(const solution_setup& setup, bool keep_rows = true)
      : solution(setup), keep_rows_(keep_rows) {}

  using solution::dir1_reduction;
  using solution::dir2_reduction;
  using solution::dist_reduction;
  using solution::norm_difh;
  using solution::norm_dir1;
  using solution::norm_dir2;
  using solution::norm_dist;
  using solution::norm_height;
  using solution::norm_lump;
  using solution::norm_weight;
  using solution::norm_photo;
  using solution::image_coor;
  using solution::justout;
  using solution::station_rotation;

  // Forms every row of the current values once: distances, height
  // differences, directions, zenith angles, special heights, weighted values,
  // lump conditions.
  void form_rows();

  std::vector<recorded_row> rows;
  row_summary summary;
  // Set when a row listed one unknown twice.
  bool repeated_index = false;

protected:
  void finish() override {}
  void banner() override {}
  void debugnormal() override {}
  int prepare() override { return 0; }
  void init_normal() override {}
  int resolution() override { return 0; }
  int inverse_normal() override { return 0; }
  void add_row(int ncoef, int nother_coef, double l) override;

private:
  bool keep_rows_;
};
