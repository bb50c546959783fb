#include "vesk/model/items/HugePageBlock.h"

#include <sys/mman.h>

#include <cstdint>
#include <new>
#include <utility>

namespace vesk {

HugePageBlock::HugePageBlock(std::size_t size) {
  if (size == 0) return;
  const std::size_t rounded = (size + hugePage - 1) / hugePage * hugePage;
  // One huge page more than asked, trimmed to start on a boundary.
  void* raw = ::mmap(nullptr, rounded + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + hugePage - 1) & ~(std::uintptr_t{hugePage} - 1);
  if (aligned > start) ::munmap(raw, aligned - start);
  if (const std::uintptr_t tail = start + rounded + hugePage - (aligned + rounded); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + rounded), tail);
  data_ = reinterpret_cast<std::byte*>(aligned);
  size_ = rounded;
  // Advice only: without huge pages the block still works, page by page.
  ::madvise(data_, size_, MADV_HUGEPAGE);
}

HugePageBlock::~HugePageBlock() {
  if (data_) ::munmap(data_, size_);
}

HugePageBlock::HugePageBlock(HugePageBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

HugePageBlock& HugePageBlock::operator=(HugePageBlock&& other) noexcept {
  if (this != &other) {
    if (data_) ::munmap(data_, size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

}  // namespace vesk
