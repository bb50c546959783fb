/*
 * Keeps a stock of memory slabs that background threads map and fault in ahead of demand; Take
 * hands out the oldest, or maps one itself when none is ready. KeepReady sets the target and
 * starts the threads, and Finish joins them. The mutex guards the shared state but is released
 * while a slab is being made.
 */
#include "vesk/model/items/SlabSupply.h"

#include <new>
#include <system_error>
#include <utility>

namespace vesk {

HugePageBlock SlabSupply::Take() {
  {
    const std::lock_guard lock(mutex_);
    if (!ready_.empty()) {
      HugePageBlock slab = std::move(ready_.front());
      ready_.pop_front();
      wanted_.notify_one();
      return slab;
    }
  }
  return HugePageBlock(slabSize_);
}

void SlabSupply::KeepReady(std::size_t count) {
  if (threadCount_ <= 0) return;
  const std::lock_guard lock(mutex_);
  keep_ = count;
  if (count == 0) return;
  try {
    while (threads_.size() < static_cast<std::size_t>(threadCount_)) threads_.emplace_back([this] { Serve(); });
  } catch (const std::system_error&) {
    // Fewer threads, or none: Take maps what they do not.
  }
  wanted_.notify_all();
}

void SlabSupply::Finish() {
  std::vector<std::thread> threads;
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
    // Joining happens outside the lock, because Serve needs it to see ending_ and return.
    threads.swap(threads_);
  }
  wanted_.notify_all();
  for (std::thread& thread : threads) thread.join();
  const std::lock_guard lock(mutex_);
  ending_ = false;
}

void SlabSupply::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wanted_.wait(lock, [this] { return ending_ || ready_.size() + underWay_ < keep_; });
    if (ending_) return;
    ++underWay_;
    lock.unlock();
    HugePageBlock slab;
    try {
      slab = HugePageBlock(slabSize_);
      FaultIn(slab.Data(), slab.Size());
    } catch (const std::bad_alloc&) {
      // Take maps its own, and reports what is short.
    }
    lock.lock();
    --underWay_;
    if (!slab.Data()) {
      // Stops the threads from retrying at once; a later KeepReady sets a new target.
      keep_ = 0;
      continue;
    }
    ready_.push_back(std::move(slab));
  }
}

}  // namespace vesk
