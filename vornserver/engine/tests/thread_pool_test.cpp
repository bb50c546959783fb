/*
 * Checks that a pool runs numbered tasks once each, in parallel and through a task failure, and
 * how the number of engine threads is chosen. Tasks run concurrently, so they report through
 * atomics, which the tests read after run has returned. The thread setting and the environment
 * outlive a single test, so a fixture clears and restores them.
 */
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "vorn/engine_threads.h"
#include "vorn/thread_pool.h"

namespace {

TEST(ThreadPool, EveryTaskRunsOnceForJobAfterJob) {
  for (int threads : {1, 3, 8}) {
    thread_pool pool(threads);
    EXPECT_EQ(threads, pool.size());
    // Many short jobs in a row, as a loop over pivots gives them.
    for (int count : {0, 1, 2, 7, 100, 1000}) {
      // Reading these counters straight after run also checks that run waits for its tasks.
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
    // Raises most to now. A failed exchange reloads seen, so the loop ends once another thread has
    // stored a value at least as high.
    while (now > seen && !most.compare_exchange_weak(seen, now)) {}
    // Keeps tasks inside long enough to overlap; without it one thread could finish them one after
    // another.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    inside.fetch_sub(1);
  });
  EXPECT_GT(most.load(), 1);
  EXPECT_LE(most.load(), 4);
}

TEST(ThreadPool, RethrowsATaskFailureAndStaysUsable) {
  thread_pool pool(4);
  EXPECT_THROW(pool.run(50, [](int i) { if (i == 17) throw std::runtime_error("task 17"); }),
               std::runtime_error);
  // A second job on the same pool shows that the failure left nothing behind: 0 + 1 + ... + 9 =
  // 45.
  std::atomic<int> sum{0};
  pool.run(10, [&](int i) { sum += i; });
  EXPECT_EQ(45, sum.load());
}

// Restores the thread setting and VESK_THREADS a test changed.
class EngineThreads : public ::testing::Test {
protected:
  void SetUp() override {
    // Copied before unsetenv, which may invalidate the pointer getenv returned.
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

TEST_F(EngineThreads, SettingOverridesEnvironmentOverridesHardware) {
  const unsigned hardware = std::thread::hardware_concurrency();
  EXPECT_EQ(hardware == 0 ? 1 : static_cast<int>(hardware), engine_threads());
  setenv("VESK_THREADS", "3", 1);
  EXPECT_EQ(3, engine_threads());
  set_engine_threads(1);
  EXPECT_EQ(1, engine_threads());
  // A setting above the limit is cut to 256, while the test below expects 257 from the environment
  // to be refused.
  set_engine_threads(100000);
  EXPECT_EQ(256, engine_threads());
  set_engine_threads(0);
  EXPECT_EQ(3, engine_threads());
}

TEST_F(EngineThreads, UnusableEnvironmentValueFallsBackToHardware) {
  const unsigned hardware = std::thread::hardware_concurrency();
  const int expected = hardware == 0 ? 1 : static_cast<int>(hardware);
  for (const char* bad : {"0", "-2", "4x", "many", "257"}) {
    setenv("VESK_THREADS", bad, 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(expected, engine_threads()) << bad;
    EXPECT_NE(std::string::npos, testing::internal::GetCapturedStderr().find("VESK_THREADS"))
        << bad;
  }
}

}  // namespace
