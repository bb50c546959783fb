#pragma once

// What the benchmarks of a user's path share: their command line, the first
// operation timed in a process that has done nothing else, the repeated one
// beside it, and the two ways of printing them.
//
//   <program> [--points N] [--repeat R] [--table]
//
// The program makes its input (a generated file) and runs itself again on it
// with "--measure FILE": that second process times each path once, its first
// operation, then R times more (5 by default), whose median is the repeated
// figure. With --table it prints one line per path and nothing else on
// standard output:
//
//   <path name>\t<first seconds>\t<repeated seconds>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace vesk_bench {

struct path_options {
  int points = 0;
  int repeats = 5;
  bool table = false;
  // Set in the measuring process: the input its parent made.
  std::filesystem::path measured;
};

// Reads the command line into `options` (whose points hold the default);
// false, with the usage on standard error, when it cannot be read or asks for
// fewer than `min_points`.
bool parse_path_options(int argc, char** argv, int min_points, path_options& options);

// Runs this program again with its own arguments and "--measure `input`",
// and waits for it: its exit code, 1 when it could not be started or died.
// With VESK_BENCH_DROP_CACHES=1 (bench/paths_table.sh) the page cache is
// dropped first where the user may.
int run_measuring_process(int argc, char** argv, const std::filesystem::path& input);

struct path_figures {
  double first = 0.0;     // wall seconds of the first operation of its kind
  double repeated = 0.0;  // median wall seconds of the repeated ones
  double first_cpu = 0.0;
  double repeated_cpu = 0.0;
  // Page faults of the whole process, minor and major: the first operation's,
  // the median of the repeated ones'.
  long first_faults = 0;
  long first_major_faults = 0;
  long repeated_faults = 0;
};

// Times `operation` once, then `repeats` times more; `between` runs untimed
// after each (to drop what the operation made, say).
path_figures time_path(int repeats, const std::function<void()>& operation,
                       const std::function<void()>& between = {});

// One path: the table line, or a line for a person (wall and CPU seconds,
// page faults).
void print_path(const path_options& options, std::string_view path, const path_figures& figures);

// A line for a person only (a heading, a count): nothing with --table.
void print_note(const path_options& options, const std::string& text);

}  // namespace vesk_bench
