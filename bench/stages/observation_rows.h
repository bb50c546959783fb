#pragma once

// One pass of the engine's observation equations without any normal-equation
// solver behind them: every linearised, weighted row is formed and only its
// misclosure is kept. Times what the rows themselves cost, and lets a network's
// observations be checked against the engine's own model.

#include "vorn/solution.h"
#include "vorn/vorn.h"

namespace vesk_bench {

struct row_pass_summary {
  long rows = 0;
  double largest_misclosure = 0.0;  // weighted: in standard deviations of the row
  double sum_of_squares = 0.0;
};

class row_pass : public solution {
public:
  // `engine` must have passed `vornstart` (unknowns numbered).
  explicit row_pass(const vorn& engine);

  // Forms every row of the current values once: distances, height differences,
  // directions, zenith angles, special heights, weighted values, lump conditions.
  row_pass_summary form_rows();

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
  row_pass_summary summary_;
};

}  // namespace vesk_bench
