#include "stage_table.h"

#include "compact_steps.h"
#include "observation_rows.h"
#include "vorn/vorn.h"

namespace vesk_bench {
namespace {

// Times `call` on the engine.
template <class Call>
int timed(stage_timer& timer, Call call) {
  timer.start();
  const int code = call();
  timer.stop();
  return code;
}

int conversion(vorn& engine, stage_timer& timer) {
  return timed(timer, [&] { return engine.fill_vorn(); });
}

int preparation(vorn& engine, stage_timer& timer) {
  return timed(timer, [&] { return engine.vornstart(); });
}

int observation_rows(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  row_pass pass(engine);
  return timed(timer, [&] { return pass.form_rows().rows > 0 ? 0 : -1; });
}

int profile(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  compact_steps solver(engine, nullptr);
  return timed(timer, [&] { return solver.derive_profile(); });
}

int normal_equations(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  compact_steps solver(engine, nullptr);
  if (const int code = solver.derive_profile()) return code;
  return timed(timer, [&] {
    solver.form_normal_equations();
    return 0;
  });
}

int factorisation(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  compact_steps solver(engine, nullptr);
  if (const int code = solver.derive_profile()) return code;
  solver.form_normal_equations();
  return timed(timer, [&] { return solver.factorise_and_solve(); });
}

int compact_adjustment(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  return timed(timer, [&] { return engine.vornL2(); });
}

// The inverse and the statistics after the compact solver has converged.
int statistics(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  run_statistics stats{};
  compact_steps solver(engine, &stats);
  if (const int code = solver.run()) return code;
  return timed(timer, [&] { return solver.inversion(); });
}

int jordan_adjustment(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  return timed(timer, [&] { return engine.vornjordan(); });
}

int l1_adjustment(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  return timed(timer, [&] { return engine.vornL1(); });
}

int write_back(vorn& engine, stage_timer& timer) {
  if (const int code = engine.vornstart()) return code;
  if (const int code = engine.vornL2()) return code;
  return timed(timer, [&] { return engine.backtoproject(); });
}

}  // namespace

const std::vector<engine_stage>& engine_stages() {
  // A run with statistics keeps the full inverse, total x total doubles: past
  // 3,000 points (12,000 unknowns, 1.1 GB) it outgrows the machine's memory,
  // so the stages that do not need statistics run in adjustment-only mode.
  // The approximation stage is the preparation of a network whose points are
  // left for the engine to approximate.
  static const std::vector<engine_stage> stages = {
      {"conversion_and_checks", conversion, 20000, false, true},
      {"preparation", preparation, 20000, false, true},
      {"approximation", preparation, 20000, false, false},
      {"observation_rows", observation_rows, 20000, false, true},
      {"compact_profile", profile, 20000, false, true},
      {"compact_normal_equations", normal_equations, 20000, false, true},
      {"compact_factorisation", factorisation, 20000, false, true},
      {"compact_adjustment", compact_adjustment, 20000, false, true},
      {"compact_statistics", statistics, 3000, true, true},
      {"write_back", write_back, 20000, false, true},
      {"jordan_adjustment", jordan_adjustment, 300, true, true},
      {"l1_adjustment", l1_adjustment, 20000, false, true},
  };
  return stages;
}

}  // namespace vesk_bench
