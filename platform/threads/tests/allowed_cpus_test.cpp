#include "threads/allowed_cpus.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <thread>
#include <vector>

#include "threads/narrowed_cpus.h"

namespace {

using threads_testing::OnThreadAllowed;

TEST(AllowedCpus, CountsTheCpusOfTheAffinityMaskNotTheMachines) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(allowed_cpu_count(), CPU_COUNT(&all));
  OnThreadAllowed(1, [] { EXPECT_EQ(allowed_cpu_count(), 1); });
  if (CPU_COUNT(&all) >= 2) {
    OnThreadAllowed(2, [] {
      const std::vector<int> cpus = allowed_cpus();
      ASSERT_EQ(cpus.size(), 2u);
      // Kept on the second, the thread may run there alone.
      ASSERT_TRUE(keep_thread_on_cpu(cpus[1]));
      EXPECT_EQ(allowed_cpus(), std::vector<int>{cpus[1]});
    });
    OnThreadAllowed(2, [] {
      EXPECT_EQ(allowed_cpu_count(), 2);
      // Threads started from there inherit the mask.
      std::thread([] { EXPECT_EQ(allowed_cpu_count(), 2); }).join();
    });
  }
}

}  // namespace
