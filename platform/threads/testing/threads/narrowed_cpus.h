#pragma once

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace threads_testing {

// Narrows the calling thread to the first `cpus` CPUs it may run on until the
// end of the scope, as a program started on that many runs; the threads it
// starts meanwhile inherit the narrowed set.
class NarrowedCpus {
public:
  explicit NarrowedCpus(int cpus) {
    EXPECT_EQ(0, sched_getaffinity(0, sizeof all_, &all_));
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    EXPECT_EQ(0, sched_setaffinity(0, sizeof some, &some));
  }
  ~NarrowedCpus() { sched_setaffinity(0, sizeof all_, &all_); }
  NarrowedCpus(const NarrowedCpus&) = delete;
  NarrowedCpus& operator=(const NarrowedCpus&) = delete;

private:
  cpu_set_t all_{};
};

// Runs `check` on a thread of its own narrowed to `cpus` CPUs, so that the
// test's other threads keep theirs.
template <class Check>
void OnThreadAllowed(int cpus, Check check) {
  std::thread([&] {
    const NarrowedCpus narrowed(cpus);
    check();
  }).join();
}

}  // namespace threads_testing
