#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "vesk/model/items/HugePageBlock.h"

namespace vesk {

// Slabs of fresh memory mapped and faulted in ahead on threads of their own,
// so that the kernel's zeroing of fresh pages runs beside the work that
// fills them. On a virtual machine a first touch can take milliseconds a huge
// page: one thread falls behind a reader that makes the model's objects,
// several keep ahead of it. The threads map the slabs too: a mapping waits
// for every fault under way in the process, which the reader should not.
class SlabSupply {
public:
  // Slabs of `slabSize` bytes, faulted in by up to `threads` threads made on
  // first use; with none, slabs are mapped as they are taken and their first
  // writes fault them in.
  SlabSupply(std::size_t slabSize, int threads) : slabSize_(slabSize), threadCount_(threads) {}
  ~SlabSupply() { Finish(); }
  SlabSupply(const SlabSupply&) = delete;
  SlabSupply& operator=(const SlabSupply&) = delete;

  // A slab ready if there is one, else one mapped now. Throws std::bad_alloc
  // when the system has no memory.
  HugePageBlock Take();
  // Keeps `count` slabs ready or on their way; the threads start with the
  // first count above 0.
  void KeepReady(std::size_t count);
  // Ends the threads once the slabs under way are ready; the next
  // KeepReady makes them again.
  void Finish();

private:
  void Serve();

  const std::size_t slabSize_;
  const int threadCount_;
  std::mutex mutex_;
  std::condition_variable wanted_;
  std::deque<HugePageBlock> ready_;
  std::size_t underWay_ = 0;
  std::size_t keep_ = 0;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace vesk
