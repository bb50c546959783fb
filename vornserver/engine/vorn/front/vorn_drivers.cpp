// The run drivers: each builds one solver over the prepared engine records,
// runs it and deletes it.

#include <exception>
#include <memory>
#include <new>

#include "project/fault_points.h"
#include "project/heap.h"
#include "project/listing.h"
#include "project/memory_room.h"
#include "vorn/compact_solution.h"
#include "vorn/jordan_solution.h"
#include "vorn/simplex_solution.h"
#include "vorn/solution_setup.h"
#include "vorn/vorn.h"

namespace {

// Points `slot` at the solver while it lives and clears it on every way out,
// so that no pointer to a deleted solver is left behind.
template <class Solver>
class solver_slot {
public:
  explicit solver_slot(Solver*& slot) : slot_(slot) {}
  ~solver_slot() { slot_ = nullptr; }
  solver_slot(const solver_slot&) = delete;
  solver_slot& operator=(const solver_slot&) = delete;
  void hold(Solver* solver) { slot_ = solver; }

private:
  Solver*& slot_;
};

// A solver over the engine's records, or null (reported) when it cannot be made.
template <class Solver>
std::unique_ptr<Solver> make_solver(vorn& engine, run_statistics* stats) {
  Feedback* const feedback = engine.pproject ? engine.pproject->pfeedback : nullptr;
  try {
    if (fault_point_fails()) throw allocation_failure(sizeof(Solver));
    return std::make_unique<Solver>(make_solution_setup(engine, stats));
  } catch (const allocation_failure& failure) {
    report_out_of_memory(engine.listing, feedback, "the solver", failure.bytes());
  } catch (const std::bad_alloc&) {
    report_out_of_memory(engine.listing, feedback, "the solver", sizeof(Solver));
  }
  return nullptr;
}

void flush(std::FILE* listing) {
  if (listing) std::fflush(listing);
}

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
      report_out_of_memory(engine.listing, engine.pproject ? engine.pproject->pfeedback : nullptr,
                           "the statistics record", sizeof(run_statistics));
      return -1;
    }
  }
  solver_slot<Solver> guard(slot);
  const std::unique_ptr<Solver> solver = make_solver<Solver>(engine, engine.temp_res);
  if (!solver) return -1;
  guard.hold(solver.get());
  int result = solver->run();
  flush(engine.listing);
  if (result == 0 && invert) result = solver->inversion();
  flush(engine.listing);
  if (solver->covariance_exported()) {
    engine.covariance_exported = true;
    engine.nexport = solver->export_count();
  }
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
  // Passes to convergence, and no statistics record.
  solver_slot<simplex_solution> guard(psimplex);
  const std::unique_ptr<simplex_solution> solver = make_solver<simplex_solution>(*this, nullptr);
  if (!solver) return -1;
  guard.hold(solver.get());
  const int result = solver->run();
  if (result == 0) solver->list_results();
  flush(listing);
  return result;
}
