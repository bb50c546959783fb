#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace threads {

// A thread made on first use and kept until its owner ends, running one task
// at a time. Work handed to the same thread again and again meets the memory
// that thread's allocations left in its malloc arena: a new thread for each
// run may take another arena, and what the last run freed is not found again.
//
// The destructor waits for the task under way and joins the thread, so a kept
// thread owned by a static ends when its module is unloaded or the process
// exits, never after.
class KeptThread {
public:
  KeptThread() = default;
  ~KeptThread();
  KeptThread(const KeptThread&) = delete;
  KeptThread& operator=(const KeptThread&) = delete;

  // Runs `task` on the kept thread once the task before it has finished;
  // returns without waiting for it. `task` must not throw. Throws
  // std::system_error if the thread cannot be made.
  void Start(std::function<void()> task);
  // Returns once the task started last has finished.
  void Wait();

private:
  void serve();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> task_;
  bool busy_ = false;  // a task is given and not finished
  bool ending_ = false;
  std::thread thread_;
};

}  // namespace threads
