/*
 * Maps memory aligned to huge pages, touches it ahead of use and frees it through a movable owner.
 * Sizes are rounded up to whole huge pages on mapping and unmapping alike, so the two must be
 * given matching sizes. FaultInTogether splits a block into huge pages and lets several threads
 * run FaultIn on them.
 */
#include "vesk/model/items/HugePageBlock.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <exception>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include "threads/allowed_cpus.h"

namespace vesk {

std::byte* MapHugePages(std::size_t size) {
  const std::size_t rounded = WholeHugePages(size);
  // One huge page more than asked, trimmed to start on a boundary.
  void* raw = ::mmap(nullptr, rounded + hugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  // Rounds up to the next boundary, which needs a page size that is a power of two. With pages of
  // 0x200000, a start of 0x300000 becomes 0x400000, and 0x100000 bytes are given back on each
  // side.
  const std::uintptr_t aligned = (start + hugePageSize - 1) & ~(std::uintptr_t{hugePageSize} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + rounded + hugePageSize - (aligned + rounded); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + rounded), tail);
  auto* data = reinterpret_cast<std::byte*>(aligned);
  // Advice only: without huge pages the memory still works, page by page.
  ::madvise(data, rounded, MADV_HUGEPAGE);
  return data;
}

void UnmapHugePages(std::byte* data, std::size_t size) noexcept { ::munmap(data, WholeHugePages(size)); }

void FaultIn(std::byte* data, std::size_t size) noexcept {
#ifdef MADV_POPULATE_WRITE
  // A kernel that does not know this advice returns an error, and the loop below does the work
  // instead.
  if (::madvise(data, size, MADV_POPULATE_WRITE) == 0) return;
#endif
  // Older kernels: a write of what is there already, a page at a time.
  constexpr std::size_t smallPage = 4096;
  for (std::size_t at = 0; at < size; at += smallPage) {
    // volatile keeps the compiler from dropping a store that changes nothing. The read and write
    // are not atomic, so no other thread may write these bytes meanwhile.
    auto* byte = reinterpret_cast<volatile std::byte*>(data + at);
    *byte = *byte;
  }
}

void FaultInTogether(std::byte* data, std::size_t size) noexcept {
  const std::size_t pieces = (size + hugePageSize - 1) / hugePageSize;
  std::atomic<std::size_t> nextPiece{0};
  const auto work = [&] {
    // fetch_add hands each piece to exactly one thread; the last piece may be shorter than a huge
    // page.
    for (std::size_t piece; (piece = nextPiece.fetch_add(1)) < pieces;) {
      const std::size_t start = piece * hugePageSize;
      FaultIn(data + start, std::min(hugePageSize, size - start));
    }
  };
  std::vector<std::thread> helpers;
  // More threads than pieces would find no work. The caller counts as one, hence the + 1 below.
  const auto wanted = std::min(static_cast<std::size_t>(allowed_cpu_count()), pieces);
  try {
    while (helpers.size() + 1 < wanted) helpers.emplace_back(work);
  } catch (const std::exception&) {
    // The threads there are, and the caller, share the pieces.
  }
  work();
  // The helpers use this function's locals by reference, so they must finish before it returns.
  for (std::thread& helper : helpers) helper.join();
}

HugePageBlock::HugePageBlock(std::size_t size) {
  // An empty block maps nothing, and its null pointer tells the destructor to skip the unmapping.
  if (size == 0) return;
  data_ = MapHugePages(size);
  size_ = WholeHugePages(size);
}

HugePageBlock::~HugePageBlock() {
  if (data_) UnmapHugePages(data_, size_);
}

HugePageBlock::HugePageBlock(HugePageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HugePageBlock& HugePageBlock::operator=(HugePageBlock&& other) noexcept {
  // Without this test a self-move would unmap the block and keep its address.
  if (this != &other) {
    if (data_) UnmapHugePages(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace vesk
