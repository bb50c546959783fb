#pragma once

// The linearised L1 adjustment as a sparse linear programme, solved exactly.
//
// Finds the corrections dx minimising sum_i p_i |v_i| with v = l - A dx,
// subject to the datum conditions D dx = 0 of a free network. The programme is
// solved in its dual form, maximise l^T y subject to A^T y + D^T z = 0 and
// -p <= y <= p, which has one row per unknown instead of one per observation.
// At the optimum dx are the prices of those rows, and each observation whose y
// lies strictly inside its bounds has a zero residual. The simplex ends at a
// vertex: as many zero residuals as the unknowns need, in a generic network.
//
// The first programme is started by an interior-point method and finished by
// the simplex; every later one of the same shape starts from the last optimal
// basis (a warm start), which after a small change of the linearisation is
// optimal already or a few pivots away. Runs on the calling thread only, so
// its results never depend on the engine's thread count.

#include <cstddef>
#include <memory>
#include <vector>

class l1_normal;

// Rows of a sparse matrix: row r holds the entries start[r] .. start[r + 1] - 1.
struct sparse_rows {
  std::vector<int> start{0};
  std::vector<int> column;
  std::vector<double> value;

  int count() const { return static_cast<int>(start.size()) - 1; }
  // Appends a row of `n` entries; a column may appear once only.
  void add(const int* columns, const double* values, int n);
  void clear();
};

struct l1_problem {
  int unknowns = 0;
  sparse_rows rows;                // A: one row per observation, unweighted
  std::vector<double> misclosure;  // l: observed - computed, per row
  std::vector<double> weight;      // p: positive and finite, per row
  sparse_rows conditions;          // D: datum conditions over the unknowns

  void clear(int unknown_count);
};

struct l1_outcome {
  bool optimal = false;  // false: the programme could not be solved to its optimum
  bool warm_start = false;
  int iterations = 0;                // simplex pivots
  std::vector<double> corrections;   // dx, one per unknown
  std::vector<double> residuals;     // v = l - A dx, one per row; 0 on the vertex's rows
  double norm = 0.0;                 // sum p |v|
};

class l1_program {
public:
  l1_program();
  ~l1_program();
  l1_program(const l1_program&) = delete;
  l1_program& operator=(const l1_program&) = delete;

  // Solves `problem` to its optimum, warm-started when the last programme
  // solved had the same numbers of unknowns, rows and conditions. Throws an
  // allocation_failure naming the programme and its size when memory is
  // short, and std::runtime_error when the solver fails inside.
  l1_outcome solve(const l1_problem& problem);

  // The weighted least-squares corrections of the same rows (weights p^2,
  // the datum conditions met), from which the passes of a nonlinear network
  // may start; empty when the normal matrix is singular. Throws as solve().
  std::vector<double> least_squares(const l1_problem& problem);

  // Forgets the last basis and the normal matrix's analysis: the next
  // programme starts from scratch.
  void forget_basis();

private:
  // Whether to start from the last basis: a programme of the same shape whose
  // misclosures are what the last one's residuals said they would be, within
  // warm_start_change (weighted: in standard deviations of the observation).
  bool warm_start_pays(const l1_problem& problem, std::size_t statuses) const;
  static constexpr double warm_start_change = 1e-4;
  // The residuals and norm of the corrections in `outcome`, 0 on the rows of
  // the vertex (`on_vertex`, empty when there is none), kept for the next
  // warm start.
  void finish_outcome(const l1_problem& problem, const std::vector<char>& on_vertex,
                      l1_outcome& outcome);

  // The normal matrix shaped for `problem`: the last one when the pattern is
  // the same.
  l1_normal& normal_for(const l1_problem& problem);

  std::vector<unsigned char> basis_;  // the solver's status of every column and row
  std::vector<double> last_residuals_;
  std::unique_ptr<l1_normal> normal_;
};
