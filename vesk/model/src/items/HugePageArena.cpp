#include "vesk/model/items/HugePageArena.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

#include "vesk/model/items/HugePageBlock.h"

namespace vesk {
namespace {

constexpr std::size_t alignment = 64;
constexpr std::size_t smallRegion = std::size_t{1} << 20;
constexpr std::size_t firstHugeRegion = std::size_t{64} << 20;

std::size_t Aligned(std::size_t bytes) { return (std::max<std::size_t>(bytes, 1) + alignment - 1) / alignment * alignment; }

}  // namespace

HugePageArena::~HugePageArena() {
  // Every region's size is a whole number of its pages.
  for (const Region& region : regions_) ::munmap(region.data, region.size);
}

HugePageArena::Region HugePageArena::SmallRegion() {
  // Reserved, not committed: only the pages written count.
  void* block = ::mmap(nullptr, smallRegion, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return {static_cast<std::byte*>(block), smallRegion};
}

HugePageArena::Region HugePageArena::HugeRegion(std::size_t bytes) const {
  const std::size_t size = WholeHugePages(std::max({bytes, firstHugeRegion, 2 * regions_.back().size}));
  return {MapHugePages(size), size};
}

std::byte* HugePageArena::Take(std::size_t bytes) {
  bytes = Aligned(bytes);
  const std::lock_guard lock(mutex_);
  if (regions_.empty()) regions_.push_back(SmallRegion());
  // The rest of a region too small for the piece stays unused this round.
  while (used_ + bytes > regions_[current_].size) {
    if (++current_ == regions_.size()) regions_.push_back(HugeRegion(bytes));
    used_ = 0;
  }
  std::byte* piece = regions_[current_].data + used_;
  used_ += bytes;
  return piece;
}

void HugePageArena::Reset() {
  const std::lock_guard lock(mutex_);
  current_ = 0;
  used_ = 0;
}

}  // namespace vesk
