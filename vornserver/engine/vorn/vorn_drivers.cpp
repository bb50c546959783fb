// The run drivers: each builds one solver over the prepared engine records,
// runs it and deletes it.

#include <memory>
#include <new>

#include "project/heap.h"
#include "project/listing.h"
#include "vorn/compact_solution.h"
#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace {

// Statistics and error propagation need the inverse of the normal matrix,
// which this version does not form: the run says so instead of leaving an
// empty statistics record that looks computed. The adjustment itself stands
// (0); an error propagation has nothing to show (-5).
int without_inversion(const vorn& engine) {
  const char* line = engine.istat == -2
                         ? "Error propagation is not available in this version"
                         : "Statistics are not available in this version: the run stops "
                           "after the adjustment";
  listing_printf(engine.listing, "\n%s\n", line);
  if (engine.pfeedback) engine.pfeedback->feedback(line);
  return engine.istat == -2 ? -5 : 0;
}

}  // namespace

int vorn::vornL2() {
  if (istat != -2) {
    heap_free(temp_res);
    temp_res = heap_alloc<run_statistics>(1);
    if (!temp_res) {
      listing_printf(listing, "vornL2+: Cannot allocate temp_res\n");
      return -1;
    }
  }
  std::unique_ptr<compact_solution> solver(
      new (std::nothrow) compact_solution(make_solution_setup(*this, temp_res)));
  pcompact = solver.get();
  int result = solver ? solver->run() : -1;
  if (listing) std::fflush(listing);
  if (result == 0 && istat != 0) result = without_inversion(*this);
  if (listing) std::fflush(listing);
  pcompact = nullptr;
  return result;
}
