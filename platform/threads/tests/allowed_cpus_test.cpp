#include "threads/allowed_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

namespace {

// Runs the check on a thread of its own, so that narrowing its CPUs leaves
// the test's other threads as they were.
template <class Check>
void OnAThreadAllowed(int cpus, Check check) {
  std::thread([&] {
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < cpus; ++cpu)
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &some);
        ++taken;
      }
    ASSERT_EQ(sched_setaffinity(0, sizeof some, &some), 0);
    check();
  }).join();
}

TEST(AllowedCpus, CountsTheCpusOfTheAffinityMaskNotTheMachines) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(allowed_cpu_count(), CPU_COUNT(&all));
  OnAThreadAllowed(1, [] { EXPECT_EQ(allowed_cpu_count(), 1); });
  if (CPU_COUNT(&all) >= 2) {
    OnAThreadAllowed(2, [] {
      EXPECT_EQ(allowed_cpu_count(), 2);
      // Threads started from there inherit the mask.
      std::thread([] { EXPECT_EQ(allowed_cpu_count(), 2); }).join();
    });
  }
}

}  // namespace
