#include "vesk/model/items/PopulatedArray.h"

#include <sys/mman.h>
#include <unistd.h>

#include <new>

#include "shared/MemoryPages.h"

namespace vesk::populated_memory {
namespace {

std::size_t PageSize() {
  static const auto size = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  return size;
}

// Below this, the first writes bring the pages in: a small array takes no
// more memory than it uses.
constexpr std::size_t leftToFirstWrites = std::size_t{256} << 10;
// Brought in at once ahead of the values, and at least an eighth of them.
constexpr std::size_t broughtInAhead = std::size_t{256} << 10;
// Reserved once an array outgrows its first mapping: a large recording's
// part grows to a few megabytes.
constexpr std::size_t largeReservation = std::size_t{64} << 20;

std::size_t RoundedToPages(std::size_t bytes) {
  const std::size_t page = PageSize();
  return (std::max<std::size_t>(bytes, 1) + page - 1) / page * page;
}

}  // namespace

std::size_t NextCapacity(std::size_t capacity, std::size_t wanted) {
  const std::size_t reserved = capacity == 0 ? leftToFirstWrites : std::max(2 * capacity, largeReservation);
  return RoundedToPages(std::max(wanted, reserved));
}

std::byte* Map(std::size_t bytes) {
  // Reserved, not committed: only the pages written or brought in count.
  void* block = ::mmap(nullptr, RoundedToPages(bytes), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::byte*>(block);
}

std::byte* Remap(std::byte* block, std::size_t bytes, std::size_t newBytes) {
  void* moved = ::mremap(block, RoundedToPages(bytes), RoundedToPages(newBytes), MREMAP_MAYMOVE);
  if (moved == MAP_FAILED) throw std::bad_alloc();
  return static_cast<std::byte*>(moved);
}

void Unmap(std::byte* block, std::size_t bytes) noexcept { ::munmap(block, RoundedToPages(bytes)); }

std::size_t BringIn(std::byte* block, std::size_t ready, std::size_t wanted, std::size_t capacity) noexcept {
  if (wanted <= leftToFirstWrites) return std::min(capacity, std::max(ready, leftToFirstWrites));
  const std::size_t target = std::min(capacity, wanted + std::max(broughtInAhead, wanted / 8));
  // Where that fails the first writes bring the pages in after all.
  if (target > ready) PopulatePages(block + ready, target - ready);
  return target;
}

}  // namespace vesk::populated_memory
