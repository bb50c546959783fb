#pragma once

#include <cstddef>
#include <mutex>
#include <vector>

namespace vesk {

// Memory for many arrays filled at once on several threads and dropped all
// together, as a picture's recording and its parts are at every frame. Taken
// one piece after the other from regions offered to huge pages: on the
// virtual machines Vesk runs on, a fresh small page's first write costs some
// ten to twenty microseconds however it is brought in, a huge page's a
// fraction of that per 4 KiB, so packing every array into shared huge pages
// is what makes a first picture cheap. The first megabyte comes in small
// pages, so that a small picture holds no more than it writes.
class HugePageArena {
public:
  HugePageArena() = default;
  ~HugePageArena();
  HugePageArena(const HugePageArena&) = delete;
  HugePageArena& operator=(const HugePageArena&) = delete;

  // `bytes` bytes in one piece, on a 64-byte boundary, until Reset; any
  // thread may take at once. Throws std::bad_alloc.
  std::byte* Take(std::size_t bytes);
  // Takes everything back, keeping the memory: the next takes get the same
  // pages again, already written once. No piece taken before may be used
  // after, and no thread may take meanwhile.
  void Reset();

private:
  struct Region {
    std::byte* data;
    std::size_t size;
  };
  // The first region, in small pages; each later one in huge pages, at
  // least twice the last and large enough for a piece of `bytes`.
  static Region SmallRegion();
  Region HugeRegion(std::size_t bytes) const;

  std::mutex mutex_;
  std::vector<Region> regions_;  // the small one first
  // The region taken from now, and how much of it is taken.
  std::size_t current_ = 0;
  std::size_t used_ = 0;
};

}  // namespace vesk
