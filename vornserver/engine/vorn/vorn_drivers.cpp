// The run drivers: each builds one solver over the prepared engine records,
// runs it and deletes it.

#include <memory>
#include <new>

#include "project/heap.h"
#include "project/listing.h"
#include "vorn/compact_solution.h"
#include "vorn/jordan_solution.h"
#include "vorn/simplex_solution.h"
#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace {

// A least-squares driver: the statistics record unless istat is -2, the solver
// (reachable through `slot` while it exists), its run and, when `invert`, the
// inversion. `no_record` is the listing line when the record cannot be made.
template <class Solver>
int least_squares(vorn& engine, Solver*& slot, const char* no_record, bool invert) {
  if (engine.istat != -2) {
    heap_free(engine.temp_res);
    engine.temp_res = heap_alloc<run_statistics>(1);
    if (!engine.temp_res) {
      listing_printf(engine.listing, "%s", no_record);
      return -1;
    }
  }
  std::unique_ptr<Solver> solver(
      new (std::nothrow) Solver(make_solution_setup(engine, engine.temp_res)));
  slot = solver.get();
  int result = solver ? solver->run() : -1;
  if (engine.listing) std::fflush(engine.listing);
  if (result == 0 && invert) result = solver->inversion();
  if (engine.listing) std::fflush(engine.listing);
  if (solver && solver->covariance_exported()) {
    engine.covariance_exported = true;
    engine.nexport = solver->export_count();
  }
  slot = nullptr;
  return result;
}

}  // namespace

int vorn::vornL2() {
  return least_squares(*this, pcompact, "vornL2+: Cannot allocate temp_res\n", istat != 0);
}

int vorn::vornjordan() {
  return least_squares(*this, pjordan, "vornjordan: Cannot allocate temp_res\n",
                       istat == 1 || istat == -2);
}

int vorn::vornL1() {
  // One pass at the approximate values and no statistics record.
  std::unique_ptr<simplex_solution> solver(
      new (std::nothrow) simplex_solution(make_solution_setup(*this, nullptr)));
  psimplex = solver.get();
  const int result = solver ? solver->run() : -1;
  if (listing) std::fflush(listing);
  psimplex = nullptr;
  return result;
}
