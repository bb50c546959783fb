#pragma once

// Adjustment in the L1 norm: minimises the weighted sum of the absolute
// residuals, sum pd_k |v_k|. Each pass linearises the observations at the
// current values and solves the linearised problem exactly as a sparse linear
// programme (vorn/l1_program.h), warm-started from the last pass's optimal
// basis; the passes go on until the corrections fall below the run's stop
// value, as in least squares. There is no inversion and no statistics
// (istat -1).
//
// The L1 passes start from the least-squares solution of the same rows and
// weights: least-squares start passes come first, until their largest
// correction is at most the stop value, or itermax + 1 of them have run. They
// are listed as such and count neither as iterations nor against itermax.
// From approximate values far off, the first L1 correction moves the optimal
// vertex far and the next programme must start afresh; from the least-squares
// solution the L1 minimum is near, the linearisation hardly moves, and every
// programme after the first starts from the last basis.
//
// Rows: the geodetic observations (distances, height differences, horizontal
// and vertical directions) are held unweighted, their weights pd entering the
// costs; every further row the observation loop forms (special heights,
// weighted values, lump conditions) is kept as weighted and costs 1, which is
// the same objective. The datum conditions of a free network are constraints
// on the corrections.
//
// Residuals are observed - computed, as in least squares.

#include <utility>
#include <vector>

#include "vorn/l1_program.h"
#include "vorn/solution.h"

class simplex_solution : public solution {
public:
  explicit simplex_solution(const solution_setup& setup);

  // Results of `resolution` when the simplex cannot go on: the linear
  // programme was not solved to its optimum; a geodetic row could not be
  // formed.
  static constexpr int not_optimal = -3;
  static constexpr int rows_missing = -9;

  // After a successful run: the corrections summed over every pass, and the
  // residual lists with their marks (listing; the residuals are stored in the
  // observations by every pass).
  void list_results();

protected:
  void finish() override;
  // "Simplex solution" banner; sets istat to -1 (no statistics).
  void banner() override;
  void debugnormal() override {}
  // Observation listing (debug), nuisance parameters taken away when the run
  // has lumps, datum centroid, weights, and the balancing question. 0, or -1
  // (also for a run with image coordinates, which the L1 norm does not take).
  int prepare() override;
  void init_normal() override;
  // Solves the pass's linear programme into delta and stores the residuals:
  // 0; not_optimal; rows_missing when the observation loop left out a
  // geodetic row (an L1 run needs them all).
  int resolution() override;
  void add_row(int ncoef, int nother_coef, double l) override;
  int inverse_normal() override { return 0; }
  bool tests_convergence() const override { return true; }
  // Lists a least-squares start pass and ends the start passes once they
  // have converged or run out.
  bool start_pass_done(double largest) override;

  // Balances the weights pd of the geodetic rows so that their redundancy
  // numbers lie near their mean: 0; -5 a direction without extent; -7 memory
  // short; -8 the network has no redundancy or no datum of its own (free),
  // so that redundancy numbers do not exist; ludcmp's code when the normal
  // matrix is singular.
  int balance_observations();

  // The geodetic rows: distances, height differences, horizontal and vertical
  // directions, in the order the observation loop forms them.
  int geodetic_rows() const { return ndist + ndifh + ndir1 + ndir2; }

  std::vector<double> pd;         // weights of the rows (t holds the initial ones)
  std::vector<double> residuals;  // per row, after resolution
  int m = 0;                      // observation rows added in this pass
  int M = 0;                      // geodetic and special-height rows expected
  bool starting_ = false;         // the passes are least-squares start passes

private:
  void take_away_calibration();
  void append_datum_conditions();
  // One listing line for the pass's programme.
  void list_pass(const l1_outcome& outcome);
  void print_unknowns();

  l1_problem problem_;
  l1_program program_;
  std::vector<double> moved_;  // corrections summed over the passes
  int pass_ = 0;  // L1 passes
  int start_pass_ = 0;
  // While the balancing forms its design matrix, rows go here (unit weight,
  // only the non-zero elements, by increasing unknown) instead of into the
  // programme.
  std::vector<std::vector<std::pair<int, double>>>* design_ = nullptr;
};
