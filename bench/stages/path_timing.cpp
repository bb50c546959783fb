#include "path_timing.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <vector>

#include "resource_usage.h"

extern char** environ;

namespace vesk_bench {
namespace {

bool parse_count(std::string_view text, int& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

double median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

}  // namespace

bool parse_path_options(int argc, char** argv, int min_points, path_options& options) {
  bool ok = true;
  for (int i = 1; i < argc && ok; ++i) {
    const std::string_view option = argv[i];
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
  std::fflush(stdout);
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
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 1;
  return WEXITSTATUS(status);
}

path_figures time_path(int repeats, const std::function<void()>& operation,
                       const std::function<void()>& between) {
  const auto timed = [&operation](double& wall, double& cpu) {
    const double wall_start = wall_seconds(), cpu_start = cpu_seconds();
    operation();
    wall = wall_seconds() - wall_start;
    cpu = cpu_seconds() - cpu_start;
  };
  path_figures figures;
  timed(figures.first, figures.first_cpu);
  if (between) between();
  std::vector<double> walls, cpus;
  for (int i = 0; i < repeats; ++i) {
    timed(walls.emplace_back(), cpus.emplace_back());
    if (between) between();
  }
  figures.repeated = median(walls);
  figures.repeated_cpu = median(cpus);
  return figures;
}

void print_path(const path_options& options, std::string_view path, const path_figures& figures) {
  const int length = static_cast<int>(path.size());
  if (options.table)
    std::printf("%.*s\t%.4f\t%.4f\n", length, path.data(), figures.first, figures.repeated);
  else
    std::printf("%-50.*s first %8.3f s (CPU %7.3f)   repeated %8.3f s (CPU %7.3f)\n", length, path.data(),
                figures.first, figures.first_cpu, figures.repeated, figures.repeated_cpu);
  std::fflush(stdout);
}

void print_note(const path_options& options, const std::string& text) {
  if (!options.table) std::printf("%s\n", text.c_str());
}

}  // namespace vesk_bench
