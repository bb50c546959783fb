/*
 * Hands tasks to one worker thread through a single slot guarded by the mutex. busy_ covers the
 * time from handing over to completion, and Start, Wait and the destructor each block until it
 * clears.
 */
#include "threads/kept_thread.h"

#include <utility>

namespace threads {

KeptThread::~KeptThread() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void KeptThread::Start(std::function<void()> task) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
  if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
  task_ = std::move(task);
  busy_ = true;
  changed_.notify_all();
}

void KeptThread::Wait() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !busy_; });
}

void KeptThread::serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return ending_ || task_; });
    if (!task_) return;
    std::function<void()> task = std::exchange(task_, nullptr);
    // Unlocked during the task, so that other threads can enter Start or Wait and sleep on the
    // condition meanwhile.
    lock.unlock();
    task();
    // What the task holds goes before its caller hears it has finished.
    task = nullptr;
    lock.lock();
    busy_ = false;
    changed_.notify_all();
  }
}

}  // namespace threads
