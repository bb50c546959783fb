// Generates one synthetic network, runs the engine stages that exist over it
// and prints the wall time and peak resident set after each stage. Meant for
// one network per process, e.g. under /usr/bin/time -v.
//
//   vesk_bench_network --kind geodetic-2d --datum free --points 5000
//                      [--stations 20] [--seed 1] [--error-free] [--l1]

#include <charconv>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include "stages/engine_stages.h"
#include "stages/observation_rows.h"
#include "stages/resource_usage.h"
#include "vorn/vorn.h"

namespace {

using synthnet::network_spec;

const char* const usage =
    "usage: vesk_bench_network --kind close-range|geodetic-2d|geodetic-3d|levelling\n"
    "                          [--datum fixed|free] [--points N] [--stations N]\n"
    "                          [--seed N] [--error-free] [--l1]\n"
    "--l1 adds an L1 adjustment (dense simplex: small networks only).\n";

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

struct run_options {
  network_spec spec;
  bool l1 = false;  // also adjust in the L1 norm
};

// Fills `options` from the arguments; false on anything it does not understand.
bool parse_arguments(int argc, char** argv, run_options& options) {
  network_spec& spec = options.spec;
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--error-free") {
      spec.noise = false;
      continue;
    }
    if (option == "--l1") {
      options.l1 = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    bool ok = false;
    if (option == "--kind") {
      const auto kind = synthnet::parse_kind(value);
      if ((ok = kind.has_value())) spec.kind = *kind;
    } else if (option == "--datum") {
      const auto datum = synthnet::parse_datum(value);
      if ((ok = datum.has_value())) spec.datum = *datum;
    } else if (option == "--points") {
      ok = parse_number(value, spec.points);
    } else if (option == "--stations") {
      ok = parse_number(value, spec.stations);
    } else if (option == "--seed") {
      ok = parse_number(value, spec.seed);
    }
    if (!ok) return false;
  }
  return true;
}

// Prints one stage line: its wall and CPU time and the peak resident set after it.
class stage_clock {
public:
  stage_clock() {
    std::printf("%-28s %10s %10s %14s\n", "stage", "wall s", "cpu s", "peak RSS MiB");
  }
  void start() {
    wall_ = vesk_bench::wall_seconds();
    cpu_ = vesk_bench::cpu_seconds();
  }
  void stop(const char* stage) {
    std::printf("%-28s %10.4f %10.4f %14.1f\n", stage, vesk_bench::wall_seconds() - wall_,
                vesk_bench::cpu_seconds() - cpu_, vesk_bench::peak_rss_mib());
    std::fflush(stdout);
  }

private:
  double wall_ = 0.0;
  double cpu_ = 0.0;
};

int run(const run_options& options) {
  const network_spec& spec = options.spec;
  vesk_bench::scratch_directory scratch;
  std::printf("network  %s\n", synthnet::describe(spec).c_str());
  stage_clock clock;
  clock.start();
  vesk_bench::generated_network network(spec, scratch.path());
  clock.stop("generation");
  project& run = network.run();
  std::printf("rows     %d stations, %d targets, %d distances, %d height differences, "
              "%d directions, %d zenith angles\n",
              run.n_sta, run.n_tar, run.n_dist, run.n_difh, run.n_dir1, run.n_dir2);

  vorn engine(&run);
  clock.start();
  const int code = engine.vornstart();
  clock.stop("preparation (vornstart)");
  if (code != 0) {
    std::fprintf(stderr, "vornstart returned %d; see %s\n", code, run.name);
    return 1;
  }
  std::printf("engine   %d points, %d observations, %d unknowns, %d datum parameters\n",
              engine.npt, engine.ndist + engine.ndifh + engine.ndir1 + engine.ndir2,
              engine.nunk, engine.ndatum);

  clock.start();
  const vesk_bench::row_pass_summary rows = vesk_bench::row_pass(engine).form_rows();
  clock.stop("observation rows, one pass");
  std::printf("rows     %ld, largest misclosure %.3g standard deviations\n", rows.rows,
              rows.largest_misclosure);

  if (options.l1) {
    clock.start();
    const int l1 = vesk_bench::adjust_l1(engine);
    clock.stop("L1 adjustment (simplex)");
    if (l1 != 0) {
      std::fprintf(stderr, "the L1 adjustment returned %d; see %s\n", l1, run.name);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  run_options options;
  if (!parse_arguments(argc, argv, options)) {
    std::fputs(usage, stderr);
    return 2;
  }
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
