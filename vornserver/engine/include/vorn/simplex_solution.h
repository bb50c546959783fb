#pragma once

// Adjustment in the L1 norm: minimises the weighted sum of the absolute
// residuals, sum pd_k |v_k|, by a simplex on a condensed tableau. Every column
// and every row stands for one of a pair of complementary variables (positive
// and negative part of an unknown, or the two signed parts of a residual), so
// that switching to the complement is a sign change instead of a further
// column. The rows are formed once at the approximate values (a single pass,
// istat -1); there is no inversion and no statistics.
//
// Rows: the geodetic observations (distances, height differences, horizontal
// and vertical directions) are held unweighted, their weights pd entering the
// costs; every further row the observation loop forms (special heights,
// weighted values, lump conditions) is kept as weighted and costs 1, which is
// the same objective. The datum conditions of a free network are appended as
// rows with artificial variables that the first stage drives out.

#include <utility>
#include <vector>

#include "vorn/solution.h"

class thread_pool;

class simplex_solution : public solution {
public:
  explicit simplex_solution(const solution_setup& setup);

  // Results of `resolution` when the simplex cannot go on: the datum
  // conditions could not be met; a geodetic row could not be formed.
  static constexpr int no_datum = -3;
  static constexpr int rows_missing = -9;

protected:
  void finish() override;
  // "Simplex solution" banner; sets istat to -1 (one pass, untested).
  void banner() override;
  void debugnormal() override {}
  // Observation listing (debug), nuisance parameters taken away when the run
  // has lumps, datum centroid, weights, and the balancing question. 0, or -1
  // (also for a run with image coordinates, which the L1 norm does not take).
  int prepare() override;
  void init_normal() override;
  // The three simplex stages and the results: 0; no_datum; rows_missing when
  // the observation loop left out a geodetic row (an L1 run needs them all).
  int resolution() override;
  void add_row(int ncoef, int nother_coef, double l) override;
  int inverse_normal() override { return 0; }

  // Balances the weights pd of the geodetic rows so that their redundancy
  // numbers lie near their mean: 0; -5 a direction without extent; -7 memory
  // short; -8 the network has no redundancy or no datum of its own (free),
  // so that redundancy numbers do not exist; ludcmp's code when the normal
  // matrix is singular.
  int balance_observations();

  // Variable classes by index (n unknowns, m observation rows).
  enum variable_type : int {
    positive_unknown = 1,
    negative_unknown = 2,
    residual_part = 3,
    opposite_residual_part = 4,
    artificial = 5,
  };
  struct variable_class {
    int complement;  // -1 for an artificial variable
    int type;
    int index;  // the unknown, the row or the datum condition
  };
  variable_class classify_variable(int v) const;

  // The geodetic rows: distances, height differences, horizontal and vertical
  // directions, in the order the observation loop forms them.
  int geodetic_rows() const { return ndist + ndifh + ndir1 + ndir2; }

  double global_cost = 0.0;
  std::vector<double> cost;           // reduced cost per column
  std::vector<int> column_variable;   // variable each column stands for
  std::vector<int> basis;             // basic variable of each row
  std::vector<std::vector<double>> tableau;
  std::vector<double> pd;             // weights of the rows (t holds the initial ones)
  std::vector<double> residuals;      // per row after resolution
  int m = 0;                          // observation rows added
  int M = 0;                          // geodetic and special-height rows expected

private:
  void take_away_calibration();
  void assign_residual_basis();
  // A zero row of `total` columns; throws an allocation_failure naming it.
  std::vector<double> tableau_row() const;
  void append_datum_rows();
  // The stages: each returns its last search result.
  int iterate(int stage, int rows, int columns, int limit, std::vector<int>* iobsout,
              thread_pool& pool);
  int remove_artificial_columns(int rows, int& columns);
  int search1(int rows, int columns, int& entering, int& column);
  int search2(int rows, int columns, int& entering, int& column,
              const std::vector<int>& iobsout);
  int search_row(int rows, int column) const;
  void negate_column(int rows, int column);
  // The pivot step; rows are updated on the pool's threads.
  void exchange(int rows, int columns, int entering, int column, int row, thread_pool& pool);
  void stage_costs(int rows, int columns);
  void end_stage(int stage, int result);
  void take_results(int rows);
  void list_results();
  void debugsimplex(int rows, int columns);
  void print_unknowns();

  std::vector<char> opposite_;  // per row: the row's misclosure was not negative
  // While the balancing forms its design matrix, rows go here (unit weight,
  // only the non-zero elements, by increasing unknown) instead of into the
  // tableau.
  std::vector<std::vector<std::pair<int, double>>>* design_ = nullptr;
};
