#include "vesk/model/items/HugePageBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace vesk {

std::byte* MapHugePages(std::size_t size) {
  const std::size_t rounded = WholeHugePages(size);
  // One huge page more than asked, trimmed to start on a boundary.
  void* raw = ::mmap(nullptr, rounded + hugePageSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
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
  if (::madvise(data, size, MADV_POPULATE_WRITE) == 0) return;
#endif
  // Older kernels: a write of what is there already, a page at a time.
  constexpr std::size_t smallPage = 4096;
  for (std::size_t at = 0; at < size; at += smallPage) {
    auto* byte = reinterpret_cast<volatile std::byte*>(data + at);
    *byte = *byte;
  }
}

HugePageBlock::HugePageBlock(std::size_t size) {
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
  if (this != &other) {
    if (data_) UnmapHugePages(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace vesk
