#pragma once

// The compact-storage solver opened at its step boundaries, so that one pass
// of each step can be timed on its own. The steps are called in the order the
// solver's own iteration calls them.

#include "vorn/compact_solution.h"
#include "vorn/records.h"

class vorn;

namespace vesk_bench {

class compact_steps : public compact_solution {
public:
  // `engine` must have passed `vornstart`; `stats` (may be null) receives the
  // statistics of `inversion`.
  compact_steps(const vorn& engine, run_statistics* stats);

  // Derives the profile of the normal matrix and allocates it: 0, or the
  // solver's failure code.
  int derive_profile();
  // Forms the normal equations of one pass at the current values.
  void form_normal_equations();
  // Factorises them and solves for the corrections: 0, or the failure code.
  int factorise_and_solve();
};

}  // namespace vesk_bench
