#pragma once

// Process figures for the benchmarks.

namespace vesk_bench {

// Peak resident set of this process so far (getrusage ru_maxrss), MiB. It
// never falls: a stage's own peak shows only when it is measured in a fresh
// process, which is why the run command measures one network per process.
double peak_rss_mib();

// Seconds of a steady clock since some fixed point.
double wall_seconds();

// User plus system CPU seconds of this process so far. The engine runs on one
// thread, so on a busy machine this is the fairer figure of its work.
double cpu_seconds();

// Page faults of this process so far, minor (fresh or cached pages) and major
// (read from the disk).
struct page_faults {
  long minor = 0;
  long major = 0;
};
page_faults faults_so_far();

}  // namespace vesk_bench
