#include "DeferredRelease.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <utility>

#include "threads/allowed_cpus.h"

namespace ostrel {
namespace {

// The releases still running in the process. A client that exits without
// releasing its Project must not have the record pools torn down under a
// release: this outlives no pool, as it is made after the records it lets go.
class Running {
public:
  ~Running() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return count_ == 0; });
  }
  void started() {
    const std::lock_guard lock(mutex_);
    ++count_;
  }
  void finished() {
    const std::lock_guard lock(mutex_);
    if (--count_ == 0) finished_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable finished_;
  int count_ = 0;
};

Running& running() {
  static Running releases;
  return releases;
}

}  // namespace

void DeferredRelease::release(com::ComPtr<IUnknown> object) noexcept {
  wait();
  if (!object) return;
  Running& releases = running();
  bool counted = false;
  try {
    if (allowed_cpu_count() < 2) return;
    releases.started();
    counted = true;
    worker_.Start([object = std::move(object), &releases]() mutable {
      object.reset();
      releases.finished();
    });
  } catch (const std::exception&) {
    // No thread to be had: the object went with the task, on this thread.
    if (counted) releases.finished();
  }
}

void DeferredRelease::wait() noexcept { worker_.Wait(); }

}  // namespace ostrel
