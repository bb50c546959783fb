/*
 * Passes each step on to the inherited solver, whose profile must be derived before the normal
 * equations are formed, and those before they are factorised.
 */
#include "compact_steps.h"

#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace vesk_bench {

compact_steps::compact_steps(const vorn& engine, run_statistics* stats)
    : compact_solution(make_solution_setup(engine, stats)) {}

int compact_steps::derive_profile() {
  banner();
  return prepare();
}

void compact_steps::form_normal_equations() {
  init_normal();
  build_normal();
}

int compact_steps::factorise_and_solve() { return resolution(); }

}  // namespace vesk_bench
