#pragma once

// How a run driver hands a prepared engine object to its solver.

#include "vorn/solution.h"
#include "vorn/vorn.h"

// The solver's view of `engine` after the unknowns are numbered: its records,
// counts, sigma factors, datum and connection. `stats` is the run's statistics
// record, null for error propagation and L1 runs. Nothing is copied: the setup
// points into the engine's arrays.
solution_setup make_solution_setup(const vorn& engine, run_statistics* stats);
