#include "vorn/thread_pool.h"

#include <algorithm>
#include <new>
#include <system_error>

#include "project/fault_points.h"

thread_pool::thread_pool(int threads) {
  // Results do not depend on the thread count: a worker the system cannot
  // start leaves its share to the others.
  try {
    for (int i = 1; i < threads; ++i) workers_.emplace_back([this] { work(); });
  } catch (const std::system_error&) {
  } catch (const std::bad_alloc&) {
  }
}

thread_pool::~thread_pool() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void thread_pool::run(int count, const std::function<void(int)>& task,
                      const std::function<void(int)>& failed) {
  if (count <= 0) return;
  if (workers_.empty() || count == 1) {
    for (int i = 0; i < count; ++i) start_task(task, failed, i);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    task_ = &task;
    failed_ = &failed;
    count_ = count;
    next_ = 0;
    error_ = nullptr;
    ++job_;
  }
  wake_.notify_all();
  take_tasks();
  std::unique_lock lock(mutex_);
  // No task is left to hand out; wait for the workers still inside one.
  idle_.wait(lock, [this] { return busy_ == 0; });
  // A worker that wakes only now must find nothing left to take, also when a
  // failure left tasks unstarted.
  count_ = next_ = 0;
  task_ = nullptr;
  failed_ = nullptr;
  if (error_) std::rethrow_exception(std::exchange(error_, nullptr));
}

void thread_pool::for_each(int count, int min_block, const std::function<void(int)>& each) {
  const int parts = 4 * size();
  const int block = std::max({1, min_block, (count + parts - 1) / parts});
  run((count + block - 1) / block, [&](int b) {
    for (int i = b * block; i < std::min(count, (b + 1) * block); ++i) each(i);
  });
}

void thread_pool::take_tasks() {
  for (;;) {
    int i;
    {
      std::lock_guard lock(mutex_);
      if (next_ >= count_ || error_) return;
      i = next_++;
    }
    try {
      start_task(*task_, *failed_, i);
    } catch (...) {
      std::lock_guard lock(mutex_);
      if (!error_) error_ = std::current_exception();
    }
  }
}

void thread_pool::start_task(const std::function<void(int)>& task,
                             const std::function<void(int)>& failed, int i) {
  try {
    if (fault_point_fails()) throw allocation_failure(0);
    task(i);
  } catch (...) {
    if (failed) failed(i);
    throw;
  }
}

void thread_pool::work() {
  long seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || (job_ != seen && next_ < count_); });
    if (stopping_) return;
    seen = job_;
    ++busy_;
    lock.unlock();
    take_tasks();
    lock.lock();
    if (--busy_ == 0) idle_.notify_all();
  }
}
