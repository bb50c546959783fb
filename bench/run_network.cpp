// Generates one synthetic network, runs it through the engine as the
// adjustment server does (preparation, one solver, write-back) and prints the
// wall time, CPU time and peak resident set after each stage, and the L1
// solver's passes. Meant for one network per process, e.g. under
// /usr/bin/time -v.
//
//   vesk_bench_network --kind geodetic-2d --datum free --points 5000

#include <charconv>
#include <cstdio>
#include <exception>
#include <string_view>

#include "stages/engine_stages.h"
#include "stages/resource_usage.h"
#include "vorn/vorn.h"

namespace {

using synthnet::network_spec;

// Printed on stderr with exit status 2 whenever parse_arguments returns false. The option and
// solver spellings here are repeated as string comparisons in parse_arguments and parse_solver, so
// a change to one needs the other.
const char* const usage =
    "usage: vesk_bench_network --kind close-range|geodetic-2d|geodetic-3d|levelling\n"
    "                          [--datum fixed|free] [--points N] [--stations N] [--seed N]\n"
    "                          [--solver compact|jordan|l1] [--no-statistics] [--error-free]\n"
    "                          [--approximate]\n"
    "--approximate leaves all but the control without approximate coordinates, so\n"
    "the preparation computes them (fixed datum geodetic networks).\n"
    "Gauss-Jordan holds dense matrices: small networks only.\n";

// A new solver needs a case in parse_solver, adjust and adjustment_stage; without one in adjust
// the run ends as a failed adjustment.
enum class solver_kind { compact, jordan, l1 };

struct run_options {
  network_spec spec;
  solver_kind solver = solver_kind::compact;
};

template <class Number>
bool parse_number(std::string_view text, Number& value) {
  // The number must fill the whole text: for "12x" from_chars stops at the x, so `end` is short of
  // the text's end and the result is false, though `value` already holds 12. Empty text and a
  // number too large for the type come back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

bool parse_solver(std::string_view text, solver_kind& solver) {
  if (text == "compact") solver = solver_kind::compact;
  else if (text == "jordan") solver = solver_kind::jordan;
  else if (text == "l1") solver = solver_kind::l1;
  else return false;
  return true;
}

// Fills `options` from the arguments; false on anything it does not understand.
bool parse_arguments(int argc, char** argv, run_options& options) {
  network_spec& spec = options.spec;
  // Options without a value are handled first and `continue`; the others take the next argument
  // through ++i. With "--points 5000" at 1 and 2, the loop goes on at 3. A repeated option
  // overwrites the earlier one.
  for (int i = 1; i < argc; ++i) {
    const std::string_view option = argv[i];
    if (option == "--error-free") {
      spec.noise = false;
      continue;
    }
    if (option == "--no-statistics") {
      spec.statistics = false;
      continue;
    }
    if (option == "--approximate") {
      // The sense is reversed: the option asks the engine to compute the coordinates, so the
      // generated network must come without them.
      spec.approximate_values = false;
      continue;
    }
    if (i + 1 >= argc) return false;
    const std::string_view value = argv[++i];
    // Stays false for an unknown option name, so that is refused in the same way as a bad value.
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
    } else if (option == "--solver") {
      ok = parse_solver(value, options.solver);
    }
    if (!ok) return false;
  }
  return true;
}

// Prints one stage line: its wall and CPU time and the peak resident set after
// it; keeps the engine's total apart from the generation.
class stage_clock {
public:
  stage_clock() {
    std::printf("%-30s %10s %10s %14s\n", "stage", "wall s", "cpu s", "peak RSS MiB");
  }
  // There is one pair of start readings, so stages cannot nest, and whatever runs between a stop
  // and the next start is not timed.
  void start() {
    wall_ = vesk_bench::wall_seconds();
    cpu_ = vesk_bench::cpu_seconds();
  }
  void stop(const char* stage, bool engine = true) {
    // Both clocks are read before anything is printed, which keeps the output's own cost out of
    // the stage.
    const double wall = vesk_bench::wall_seconds() - wall_;
    const double cpu = vesk_bench::cpu_seconds() - cpu_;
    if (engine) {
      total_wall_ += wall;
      total_cpu_ += cpu;
    }
    print(stage, wall, cpu);
  }
  void total() const { print("engine total", total_wall_, total_cpu_); }

private:
  static void print(const char* stage, double wall, double cpu) {
    // The peak is a high-water mark of the process: it never falls, so a stage's figure includes
    // what earlier stages, generation among them, reached.
    std::printf("%-30s %10.4f %10.4f %14.1f\n", stage, wall, cpu, vesk_bench::peak_rss_mib());
    // Flushed so that a finished stage's line is out even if a later stage ends the process
    // abnormally.
    std::fflush(stdout);
  }
  double wall_ = 0.0, cpu_ = 0.0;
  double total_wall_ = 0.0, total_cpu_ = 0.0;
};

// The L1 solver's pass lines as it feeds them back: its least-squares start
// passes, and the pivots and norm of each programme.
class pass_lines : public feedback::FeedbackSink {
public:
  void sendFeedback(std::string_view line) override {
    // A string_view need not end in a null character, hence the explicit length. Lines with other
    // beginnings are dropped.
    if (line.starts_with("Least-squares start pass") || line.starts_with("Simplex pass"))
      std::printf("pass     %.*s\n", static_cast<int>(line.size()), line.data());
  }
};

int adjust(vorn& engine, solver_kind solver) {
  switch (solver) {
    case solver_kind::compact:
      return engine.vornL2();
    case solver_kind::jordan:
      return engine.vornjordan();
    case solver_kind::l1:
      return engine.vornL1();
  }
  // Reached only by a value outside the enumeration; being nonzero, it counts as a failure in run.
  return -1;
}

const char* adjustment_stage(solver_kind solver) {
  switch (solver) {
    case solver_kind::compact:
      return "adjustment (vornL2)";
    case solver_kind::jordan:
      return "adjustment (vornjordan)";
    case solver_kind::l1:
      return "adjustment (vornL1)";
  }
  return "adjustment";
}

int run(const run_options& options) {
  const network_spec& spec = options.spec;
  // Declared before the network so that it is destroyed after it.
  vesk_bench::scratch_directory scratch;
  std::printf("network  %s\n", synthnet::describe(spec).c_str());
  stage_clock clock;
  clock.start();
  vesk_bench::generated_network network(spec, scratch.path());
  clock.stop("generation", false);
  // From here on `run` names the project inside the network, not this function. The engine keeps
  // to the same object through its address, so the network is declared first and outlives it.
  project& run = network.run();
  std::printf("rows     %d stations, %d targets, %d distances, %d height differences, "
              "%d directions, %d zenith angles\n",
              run.n_sta, run.n_tar, run.n_dist, run.n_difh, run.n_dir1, run.n_dir2);

  pass_lines passes;
  network.feedback().setSink(&passes);
  vorn engine(&run);
  clock.start();
  const int prepared = engine.vornstart();
  // The clock stops before the result is checked, so a failing stage still gets its line.
  clock.stop(spec.approximate_values ? "preparation (vornstart)"
                                     : "preparation + approximation");
  if (prepared != 0) {
    std::fprintf(stderr, "vornstart returned %d\n", prepared);
    return 1;
  }
  std::printf("engine   %d points, %d observations, %d unknowns, %d datum parameters\n",
              engine.npt, engine.ndist + engine.ndifh + engine.ndir1 + engine.ndir2,
              engine.nunk, engine.ndatum);

  clock.start();
  const int adjusted = adjust(engine, options.solver);
  clock.stop(adjustment_stage(options.solver));
  if (adjusted != 0) {
    std::fprintf(stderr, "the adjustment returned %d\n", adjusted);
    return 1;
  }
  // Without redundancy, at zero degrees of freedom, there is no a posteriori sigma to report, so
  // the line is left out.
  if (engine.temp_res && engine.temp_res->dof > 0) {
    std::printf("result   degree of freedom %d, sigma a posteriori %.4f\n", engine.temp_res->dof,
                engine.temp_res->s0post);
  }

  clock.start();
  const int written = engine.backtoproject();
  clock.stop("write-back (backtoproject)");
  // The total appears even when the write-back fails, but not after a failed preparation or
  // adjustment, which return earlier.
  clock.total();
  if (written != 0) {
    std::fprintf(stderr, "backtoproject returned %d\n", written);
    return 1;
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
  // Catching here makes sure the stack is unwound, so the destructors of run's locals are executed
  // before the process exits with 1.
  try {
    return run(options);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
