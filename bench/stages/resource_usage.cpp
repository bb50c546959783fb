/*
 * Reads the process's counters from getrusage and the wall time from a steady clock; times and
 * faults are running totals, so an interval is the difference of two readings.
 */
#include "resource_usage.h"

#include <sys/resource.h>

#include <chrono>

namespace vesk_bench {

namespace {

rusage self_usage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage;
}

// Joins whole seconds and microseconds: 2 s and 500000 us give 2.5.
double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * t.tv_usec; }

}  // namespace

double peak_rss_mib() {
  return static_cast<double>(self_usage().ru_maxrss) / 1024.0;  // Linux reports KiB
}

double cpu_seconds() {
  const rusage usage = self_usage();
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

page_faults faults_so_far() {
  const rusage usage = self_usage();
  return {usage.ru_minflt, usage.ru_majflt};
}

double wall_seconds() {
  using clock = std::chrono::steady_clock;
  return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

}  // namespace vesk_bench
