#pragma once

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

// Worker threads kept for the length of one computation, so that a loop run
// many times (once per pivot, say) does not start threads each time. The
// calling thread works too. One caller at a time.
class thread_pool {
public:
  // Starts threads - 1 workers (none for 1 or less; fewer when the system
  // cannot start them all).
  explicit thread_pool(int threads);
  ~thread_pool();
  thread_pool(const thread_pool&) = delete;
  thread_pool& operator=(const thread_pool&) = delete;

  // Threads that share the work, the caller included.
  int size() const { return static_cast<int>(workers_.size()) + 1; }

  // Calls task(i) once for every i in [0, count), on any of the threads, and
  // returns when all calls have returned. Indices are handed out in
  // increasing order, so a task may wait for one of a lower index (never of a
  // higher one). A task that throws is handed to `failed` (when given), which
  // must settle whatever other tasks wait for; tasks not yet started are then
  // left out, and the first exception is rethrown here once every thread has
  // stopped. Each task passes a fault point (project/fault_points.h) as it
  // starts.
  void run(int count, const std::function<void(int)>& task,
           const std::function<void(int)>& failed = {});

  // Calls each(i) once for every i in [0, count), handing out blocks of
  // adjacent indices, at least `min_block` long and about four per thread; on
  // one thread, in index order.
  void for_each(int count, int min_block, const std::function<void(int)>& each);

private:
  void work();
  void take_tasks();
  // Runs task i, handing it to `failed` when it throws.
  static void start_task(const std::function<void(int)>& task,
                         const std::function<void(int)>& failed, int i);

  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  const std::function<void(int)>* task_ = nullptr;
  const std::function<void(int)>* failed_ = nullptr;
  int count_ = 0;
  int next_ = 0;      // next task to hand out
  int busy_ = 0;      // workers inside the current job
  long job_ = 0;      // bumped per job, so a worker joins each job once
  bool stopping_ = false;
  std::exception_ptr error_;
};
