/*
 * Reads the command line, starts the measuring process, times an operation and prints its figures.
 * A non-empty options.measured tells the caller that it is already the measuring process, since
 * run_measuring_process appends that option for the child. time_path sends the first run and the
 * repeats through the same lambda, so both are measured alike, and reduces the repeats to medians
 * for print_path.
 */
#include "path_timing.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "resource_usage.h"

// The child receives this environment unchanged, so VESK_BENCH_MARK set for the parent also takes
// effect there.
extern char** environ;

namespace vesk_bench {
namespace {

// The whole text must be a number: for "12x" the conversion stops at the x, end falls short of the
// text's end and the value is refused.
bool parse_count(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Works on a copy, since nth_element reorders its range. An even count gives the upper of the two
// middle values: 1, 2, 3, 4 gives 3.
double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Asked by the table script: the measuring process finds the input it reads,
// and the program and libraries it maps, on the disk as a freshly started
// machine would. Only root may; anyone else measures with the cache as it is.
void drop_page_cache_when_asked() {
  const char* asked = std::getenv("VESK_BENCH_DROP_CACHES");
  if (!asked || std::string_view(asked) != "1") return;
  // The kernel drops only clean pages, so modified ones, such as those of a newly written input,
  // are put on the disk first.
  sync();
  if (std::FILE* caches = std::fopen("/proc/sys/vm/drop_caches", "w")) {
    std::fputs("3\n", caches);
    std::fclose(caches);
  }
}

// Asked for by VESK_BENCH_MARK=1: each operation's window on the monotonic
// clock, on standard error, so that a profile of the whole process
// (`perf record -k CLOCK_MONOTONIC`) can be cut to the first or a repeated
// one (`perf report --time`).
void mark_operation(int number, double start, double end) {
  const char* asked = std::getenv("VESK_BENCH_MARK");
  if (asked && std::string_view(asked) == "1")
    std::fprintf(stderr, "%s operation: --time %.6f,%.6f\n", number == 0 ? "first" : "repeated", start, end);
}

}  // namespace

bool parse_path_options(int argc, char** argv, int min_points, path_options& options) {
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    const std::string_view option = argv[i];
    // This option takes no value, so it is handled before the check that another argument follows.
    if (option == "--table") {
      options.table = true;
      continue;
    }
    if (i + 1 >= argc) {
      ok = false;
      break;
    }
    const std::string_view value = argv[++i];
    if (option == "--points")
      ok = parse_count(value, options.points) && options.points >= min_points;
    else if (option == "--repeat")
      ok = parse_count(value, options.repeats) && options.repeats >= 1;
    else if (option == "--measure")
      options.measured = value;
    else
      ok = false;
  }
  if (!ok)
    std::fprintf(stderr, "usage: %s [--points N] [--repeat R] [--table]   (N >= %d)\n", argv[0], min_points);
  return ok;
}

int run_measuring_process(int argc, char** argv, const std::filesystem::path& input) {
  // Text still buffered here, such as a heading, would otherwise appear after the child's output
  // when standard output is not a terminal.
  std::fflush(stdout);
  drop_page_cache_when_asked();
  // The argument list holds only pointers, so both strings must live until the child is started.
  // The program's own arguments are kept, which gives the child the same points and repeats, and
  // the null pointer ends the list as posix_spawn requires.
  const std::string measure = "--measure", file = input.string();
  std::vector<char*> arguments(argv, argv + argc);
  arguments.push_back(const_cast<char*>(measure.c_str()));
  arguments.push_back(const_cast<char*>(file.c_str()));
  arguments.push_back(nullptr);
  // The program's own path, not /proc/self/exe: profilers that follow the
  // child then find its symbols.
  std::error_code error;
  const std::string program = std::filesystem::read_symlink("/proc/self/exe", error).string();
  pid_t child = 0;
  if (error || posix_spawn(&child, program.c_str(), nullptr, nullptr, arguments.data(), environ) != 0) {
    std::perror("the measuring process");
    return 1;
  }
  int status = 0;
  // A child ended by a signal has no exit code to pass on, so it counts as 1.
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

path_figures time_path(int repeats, const std::function<void()>& operation,
                       const std::function<void()>& between) {
  struct measured {
    double wall, cpu;
    long faults, major_faults;
  };
  int number = 0;
  const auto timed = [&operation, &number] {
    const double wall_start = wall_seconds(), cpu_start = cpu_seconds();
    const page_faults faults_start = faults_so_far();
    operation();
    // The faults and the wall clock are read before mark_operation, so that its printing adds to
    // neither.
    const page_faults faults_end = faults_so_far();
    const double wall_end = wall_seconds();
    mark_operation(number++, wall_start, wall_end);
    return measured{wall_end - wall_start, cpu_seconds() - cpu_start, faults_end.minor - faults_start.minor,
                    faults_end.major - faults_start.major};
  };
  path_figures figures;
  const measured first = timed();
  figures.first = first.wall;
  figures.first_cpu = first.cpu;
  // The total includes the major faults: 900 minor and 20 major ones give 920 here and 20 below.
  figures.first_faults = first.faults + first.major_faults;
  figures.first_major_faults = first.major_faults;
  // The default is an empty function, and calling that would throw.
  if (between) between();
  // The first run stays out of these lists: with 5 repeats the operation runs 6 times and the
  // medians cover the last 5. Each median is taken on its own, so the three may come from
  // different runs.
  std::vector<double> walls, cpus, faults;
  for (int i = 0; i < repeats; ++i) {
    const measured again = timed();
    walls.push_back(again.wall);
    cpus.push_back(again.cpu);
    faults.push_back(static_cast<double>(again.faults + again.major_faults));
    if (between) between();
  }
  figures.repeated = median(walls);
  figures.repeated_cpu = median(cpus);
  figures.repeated_faults = static_cast<long>(median(faults));
  return figures;
}

void print_path(const path_options& options, std::string_view path, const path_figures& figures) {
  // A string_view need not end in a null character, so the length is passed to printf as the
  // precision, which has to be an int.
  const int length = static_cast<int>(path.size());
  if (options.table)
    std::printf("%.*s\t%.4f\t%.4f\n", length, path.data(), figures.first, figures.repeated);
  else
    std::printf("%-50.*s first %8.3f s (CPU %7.3f, faults %7ld, %5ld major)   repeated %8.3f s (CPU %7.3f, faults %7ld)\n",
                length, path.data(), figures.first, figures.first_cpu, figures.first_faults,
                figures.first_major_faults, figures.repeated, figures.repeated_cpu, figures.repeated_faults);
  // Flushing lets each finished path show at once, even through a pipe.
  std::fflush(stdout);
}

void print_note(const path_options& options, const std::string& text) {
  if (!options.table) std::printf("%s\n", text.c_str());
}

}  // namespace vesk_bench
