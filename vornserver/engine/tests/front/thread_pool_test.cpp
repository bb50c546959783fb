#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sched.h>

#include "project/fault_points.h"
#include "threads/allowed_cpus.h"
#include "threads/narrowed_cpus.h"
#include "vorn/engine_threads.h"
#include "vorn/thread_pool.h"

namespace {

TEST(ThreadPool, EveryTaskRunsOnceForJobAfterJob) {
  for (int threads : {1, 3, 8}) {
    thread_pool pool(threads);
    EXPECT_EQ(threads, pool.size());
    // Many short jobs in a row, as a loop over pivots gives them.
    for (int count : {0, 1, 2, 7, 100, 1000}) {
      std::vector<std::atomic<int>> calls(static_cast<std::size_t>(count));
      pool.run(count, [&](int i) { calls[static_cast<std::size_t>(i)].fetch_add(1); });
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(1, calls[static_cast<std::size_t>(i)].load())
            << threads << " threads, task " << i;
    }
  }
}

TEST(ThreadPool, SharesTheWorkAmongItsThreads) {
  thread_pool pool(4);
  std::atomic<int> inside{0}, most{0};
  pool.run(64, [&](int) {
    const int now = inside.fetch_add(1) + 1;
    int seen = most.load();
    while (now > seen && !most.compare_exchange_weak(seen, now)) {}
    // Wait, within bounds, for a second thread to come in, so that a busy
    // machine's scheduling cannot make the pool look serial.
    for (int waited = 0; waited < 5000 && most.load() < 2; ++waited)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    inside.fetch_sub(1);
  });
  EXPECT_GT(most.load(), 1);
  EXPECT_LE(most.load(), 4);
}

TEST(ThreadPool, RethrowsATaskFailureAndStaysUsable) {
  thread_pool pool(4);
  EXPECT_THROW(pool.run(50, [](int i) { if (i == 17) throw std::runtime_error("task 17"); }),
               std::runtime_error);
  std::atomic<int> sum{0};
  pool.run(10, [&](int i) { sum += i; });
  EXPECT_EQ(45, sum.load());
}

TEST(ThreadPool, AFailedTaskIsSettledSoThatTasksWaitingForItEnd) {
  // Each task waits for the one before it, as rows of a factorisation do; the
  // one that fails (by throwing, or at its fault point before it starts) must
  // be settled by `failed`, or its successors would wait for good.
  for (int threads : {1, 2, 8}) {
    for (const bool at_fault_point : {false, true}) {
      thread_pool pool(threads);
      constexpr int count = 40, failing = 11;
      std::vector<std::atomic<int>> state(count);  // 0 pending, 1 done, 2 failed
      auto settle = [&](int i, int outcome) {
        state[i].store(outcome);
        state[i].notify_all();
      };
      std::atomic<int> handed_to_failed{-1};
      if (at_fault_point) arm_fault_point(failing);
      EXPECT_THROW(pool.run(
                       count,
                       [&](int i) {
                         if (i > 0) {
                           int now;
                           while ((now = state[i - 1].load()) == 0) state[i - 1].wait(0);
                           if (now == 2) return settle(i, 2);
                         }
                         if (i == failing && !at_fault_point) throw std::runtime_error("task");
                         settle(i, 1);
                       },
                       [&](int i) {
                         handed_to_failed = i;
                         settle(i, 2);
                       }),
                   std::exception)
          << threads << " threads";
      arm_fault_point(-1);
      // Fault points count in the order tasks start, which on several threads
      // need not be index order.
      const int failed = handed_to_failed.load();
      ASSERT_GE(failed, 0) << threads << " threads";
      if (!at_fault_point || threads == 1) {
        EXPECT_EQ(failing, failed) << threads << " threads";
      }
      for (int i = 0; i < failed; ++i) EXPECT_EQ(1, state[i].load()) << i;
    }
  }
}

// Restores the thread setting and VESK_THREADS a test changed.
class EngineThreads : public ::testing::Test {
protected:
  void SetUp() override {
    if (const char* kept = std::getenv("VESK_THREADS")) kept_ = kept;
    unsetenv("VESK_THREADS");
  }
  void TearDown() override {
    set_engine_threads(0);
    if (kept_.empty()) unsetenv("VESK_THREADS");
    else setenv("VESK_THREADS", kept_.c_str(), 1);
  }
  std::string kept_;
};

TEST_F(EngineThreads, SettingOverridesEnvironmentOverridesTheAllowedCpus) {
  EXPECT_EQ(allowed_cpu_count(), engine_threads());
  setenv("VESK_THREADS", "3", 1);
  EXPECT_EQ(3, engine_threads());
  set_engine_threads(1);
  EXPECT_EQ(1, engine_threads());
  set_engine_threads(100000);
  EXPECT_EQ(256, engine_threads());
  set_engine_threads(0);
  EXPECT_EQ(3, engine_threads());
}

TEST_F(EngineThreads, UnusableEnvironmentValueFallsBackToTheAllowedCpus) {
  const int expected = allowed_cpu_count();
  for (const char* bad : {"0", "-2", "4x", "many", "257"}) {
    setenv("VESK_THREADS", bad, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(expected, engine_threads()) << bad;
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("VESK_THREADS"))
        << bad;
  }
}

TEST_F(EngineThreads, FollowTheCpusTheProcessMayRunOn) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  if (CPU_COUNT(&all) < 2) GTEST_SKIP() << "one CPU allowed";
  // On a thread of its own, as a process started on fewer CPUs runs.
  threads_testing::OnThreadAllowed(1, [] { EXPECT_EQ(1, engine_threads()); });
  EXPECT_EQ(CPU_COUNT(&all), engine_threads());
}

}  // namespace
