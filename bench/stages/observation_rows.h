#pragma once

// One pass of the engine's observation equations without any normal-equation
// solver behind them: every linearised, weighted row is formed and only its
// misclosure is kept. Times what the rows themselves cost, and lets a network's
// observations be checked against the engine's own model.

#include "recording/row_recorder.h"
#include "vorn/vorn.h"

namespace vesk_bench {

using row_pass_summary = row_summary;

class row_pass {
public:
  // `engine` must have passed `vornstart` (unknowns numbered).
  explicit row_pass(const vorn& engine);

  // Forms every row of the current values once.
  row_pass_summary form_rows();

private:
  row_recorder recorder_;
};

}  // namespace vesk_bench
