#pragma once

#include <gtest/gtest.h>
#include <sched.h>

namespace corvane::testing {

// Allows the calling thread one of its CPUs while it lives, so that what
// follows the allowed CPUs runs in turn on the calling thread, as with a
// process started on one CPU.
class OneCpu {
public:
  OneCpu() {
    EXPECT_EQ(0, sched_getaffinity(0, sizeof all_, &all_));
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
      if (CPU_ISSET(cpu, &all_)) {
        CPU_SET(cpu, &one);
        break;
      }
    EXPECT_EQ(0, sched_setaffinity(0, sizeof one, &one));
  }
  ~OneCpu() { EXPECT_EQ(0, sched_setaffinity(0, sizeof all_, &all_)); }
  OneCpu(const OneCpu&) = delete;
  OneCpu& operator=(const OneCpu&) = delete;

private:
  cpu_set_t all_;
};

}  // namespace corvane::testing
