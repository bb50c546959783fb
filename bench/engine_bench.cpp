// Engine stages over synthetic networks of growing size.
//
// Each iteration generates a fresh project and engine object untimed, brings
// them to the stage untimed and times the stage alone (stages/stage_table.h).
// Counters: points, observation rows, and the process's peak resident set so
// far (MiB; run one size per process for a stage's own peak, see README.md).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "stages/engine_stages.h"
#include "stages/resource_usage.h"
#include "stages/stage_table.h"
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

// Times only what a stage brackets with start and stop.
class benchmark_timer : public vesk_bench::stage_timer {
public:
  explicit benchmark_timer(benchmark::State& state) : state_(state) {}
  void start() override { state_.ResumeTiming(); }
  void stop() override { state_.PauseTiming(); }

private:
  benchmark::State& state_;
};

void run_stage(benchmark::State& state, network_spec spec, vesk_bench::engine_stage stage) {
  spec.points = static_cast<int>(state.range(0));
  spec.statistics = stage.statistics;
  spec.approximate_values = stage.approximate_values;
  benchmark_timer timer(state);
  for (auto _ : state) {
    state.PauseTiming();
    vesk_bench::generated_network network(spec, scratch().path());
    {
      vorn engine(&network.run());
      if (const int code = stage.run(engine, timer)) {
        state.SkipWithError((std::string(stage.name) + " failed with " + std::to_string(code)).c_str());
      }
    }
    state.counters["points"] = spec.points;
    state.counters["observations"] = network.observation_rows();
    state.counters["peak_rss_MiB"] = vesk_bench::peak_rss_mib();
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
    for (const vesk_bench::engine_stage& stage : vesk_bench::engine_stages()) {
      for (int size : sizes) {
        if (size > stage.largest_points) continue;
        // A fixed count: the untimed set-up of a large network (generation,
        // preparation) would otherwise be repeated until the often tiny timed
        // part adds up to the library's minimum time.
        const int iterations = size <= 1000 ? 10 : size <= 3000 ? 3 : 1;
        benchmark::RegisterBenchmark((std::string(stage.name) + "/" + label).c_str(), run_stage,
                                     spec, stage)
            ->Arg(size)
            ->Iterations(iterations)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
      }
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
