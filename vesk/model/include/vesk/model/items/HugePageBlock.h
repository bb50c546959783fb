#pragma once

#include <cstddef>
#include <span>

namespace vesk {

inline constexpr std::size_t hugePageSize = std::size_t{2} << 20;

// `size` rounded up to whole huge pages.
constexpr std::size_t WholeHugePages(std::size_t size) {
  return (size + hugePageSize - 1) / hugePageSize * hugePageSize;
}

// Maps WholeHugePages(size) bytes of zeroed memory on a huge page's boundary
// and offers them to huge pages; throws std::bad_alloc when the system has
// none. UnmapHugePages takes the same size back.
std::byte* MapHugePages(std::size_t size);
void UnmapHugePages(std::byte* data, std::size_t size) noexcept;
// Backs `size` bytes at `data` with memory now, as their first writes would;
// their contents stay as they are.
void FaultIn(std::byte* data, std::size_t size) noexcept;
// FaultIn on as many threads as the process's CPUs allow, the caller's among
// them, a huge page each at a time; on one CPU the caller alone. For memory
// that is about to be written all over at once.
void FaultInTogether(std::byte* data, std::size_t size) noexcept;

// A block of fresh memory straight from the system, placed on 2 MiB
// boundaries and offered to huge pages: touching it costs one page fault per
// 2 MiB instead of one per 4 KiB, which on a virtual machine decides what a
// first large allocation costs. Its bytes start as zero.
class HugePageBlock {
public:
  HugePageBlock() = default;
  // At least `size` bytes (a whole number of huge pages); throws
  // std::bad_alloc when the system has none.
  explicit HugePageBlock(std::size_t size);
  ~HugePageBlock();
  HugePageBlock(HugePageBlock&& other) noexcept;
  HugePageBlock& operator=(HugePageBlock&& other) noexcept;
  HugePageBlock(const HugePageBlock&) = delete;
  HugePageBlock& operator=(const HugePageBlock&) = delete;

  std::byte* Data() const { return data_; }
  std::size_t Size() const { return size_; }

private:
  std::byte* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace vesk
