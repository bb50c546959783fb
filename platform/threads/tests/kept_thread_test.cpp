#include "threads/kept_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace threads {
namespace {

// Every task runs on the one kept thread, not the caller's, one after the
// other in the order started; Wait returns once the last has finished.
TEST(KeptThread, RunsEveryTaskInOrderOnOneThreadOfItsOwn) {
  KeptThread kept;
  std::vector<std::thread::id> ran;
  std::vector<int> order;
  for (int task = 0; task < 5; ++task)
    kept.Start([&, task] {
      std::this_thread::sleep_for(std::chrono::milliseconds(task == 0 ? 20 : 0));
      ran.push_back(std::this_thread::get_id());
      order.push_back(task);
    });
  kept.Wait();
  ASSERT_EQ((std::vector<int>{0, 1, 2, 3, 4}), order);
  EXPECT_NE(std::this_thread::get_id(), ran[0]);
  for (const std::thread::id id : ran) EXPECT_EQ(ran[0], id);
}

// The owner's end waits for the task under way and ends the thread, whether
// or not a task ever ran.
TEST(KeptThread, EndsWithItsOwnerAfterTheTaskUnderWay) {
  { const KeptThread unused; }
  std::atomic<bool> finished = false;
  {
    KeptThread kept;
    kept.Start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      finished = true;
    });
  }
  EXPECT_TRUE(finished);
}

// A kept thread owned by a static is ended at exit: the process neither hangs
// nor fails there, whether its thread is idle or still running a task.
TEST(KeptThread, AStaticOneLetsTheProcessExit) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const bool idle : {true, false})
    EXPECT_EXIT(
        {
          static KeptThread kept;
          kept.Start([idle] { std::this_thread::sleep_for(std::chrono::milliseconds(idle ? 0 : 50)); });
          if (idle) kept.Wait();
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace threads
