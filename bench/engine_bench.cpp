// Engine stages over synthetic networks of growing size.
//
// Each iteration times one stage on a freshly generated project (generation
// itself is not timed). Counters: points, observation rows, and the process's
// peak resident set so far (MiB; run one size per process for a stage's own
// peak, see README.md).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "stages/engine_stages.h"
#include "stages/observation_rows.h"
#include "stages/resource_usage.h"
#include "vorn/vorn.h"

namespace {

using synthnet::datum_kind;
using synthnet::network_kind;
using synthnet::network_spec;

const std::vector<int> sizes = {100, 300, 1000, 3000, 10000, 20000};

struct network_family {
  network_kind kind;
  datum_kind datum;
};
const std::vector<network_family> families = {
    {network_kind::close_range, datum_kind::free},
    {network_kind::geodetic_2d, datum_kind::fixed},
    {network_kind::geodetic_2d, datum_kind::free},
    {network_kind::geodetic_3d, datum_kind::fixed},
    {network_kind::geodetic_3d, datum_kind::free},
    {network_kind::levelling, datum_kind::fixed},
};

vesk_bench::scratch_directory& scratch() {
  static vesk_bench::scratch_directory directory;
  return directory;
}

void report(benchmark::State& state, vesk_bench::generated_network& network) {
  state.counters["points"] = network.run().n_sta + network.run().n_tar;
  state.counters["observations"] = network.observation_rows();
  state.counters["peak_rss_MiB"] = vesk_bench::peak_rss_mib();
}

// A stage's failure code, 0 when it succeeded.
using stage_step = int (*)(vorn&);

int no_step(vorn&) { return 0; }
int convert(vorn& engine) { return engine.fill_vorn(); }
int prepare(vorn& engine) { return engine.vornstart(); }
int form_rows(vorn& engine) {
  return vesk_bench::row_pass(engine).form_rows().rows > 0 ? 0 : -1;
}

// One engine stage: `setup` brings a fresh engine object to the stage untimed,
// `timed` is the stage, run on networks of `sizes`.
struct engine_stage {
  const char* name;
  stage_step setup;
  stage_step timed;
  const std::vector<int>& sizes;
};
// The dense simplex tableau of an L1 run grows with observations times
// unknowns: 300 plane points already take some 20 s.
const std::vector<int> simplex_sizes = {100, 300};
const std::vector<engine_stage> stages = {
    // Conversion of the rows into engine records with the selection checks.
    {"conversion_and_checks", no_step, convert, sizes},
    // The whole preparation: conversion, datum check, numbering, listing summary.
    {"preparation", no_step, prepare, sizes},
    // One pass of the observation equations, without normal equations.
    {"observation_rows", prepare, form_rows, sizes},
    // L1 adjustment by the simplex.
    {"l1_simplex", prepare, vesk_bench::adjust_l1, simplex_sizes},
};

void run_stage(benchmark::State& state, network_spec spec, engine_stage stage) {
  spec.points = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    vesk_bench::generated_network network(spec, scratch().path());
    {
      vorn engine(&network.run());
      int code = stage.setup(engine);
      if (code == 0) {
        state.ResumeTiming();
        code = stage.timed(engine);
        state.PauseTiming();
      }
      if (code != 0) {
        state.SkipWithError((std::string(stage.name) + " failed with " + std::to_string(code)).c_str());
      }
    }
    report(state, network);
    state.ResumeTiming();
  }
}

void register_all() {
  for (const network_family& family : families) {
    network_spec spec;
    spec.kind = family.kind;
    spec.datum = family.datum;
    const std::string label = std::string(synthnet::kind_name(family.kind)) + "/" +
                              std::string(synthnet::datum_name(family.datum));
    for (const engine_stage& stage : stages) {
      auto* bench = benchmark::RegisterBenchmark((std::string(stage.name) + "/" + label).c_str(),
                                                 run_stage, spec, stage);
      for (int size : stage.sizes) bench->Arg(size);
      bench->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
