#include "vesk/model/network/LargeTableAllocator.h"

#include <cstdlib>

#include "vesk/model/items/HugePageBlock.h"

namespace vesk {
namespace {

// Below this a table shares the heap: a huge page of its own would mostly
// stay empty.
constexpr std::size_t ownMappingFrom = 2 * hugePageSize;

}  // namespace

void* AllocateLargeTable(std::size_t bytes) {
  if (bytes >= ownMappingFrom) {
    // A new table is written all over at once as it is made: its pages are
    // faulted in side by side rather than one after the other.
    std::byte* table = MapHugePages(bytes);
    FaultInTogether(table, WholeHugePages(bytes));
    return table;
  }
  if (void* table = std::malloc(bytes ? bytes : 1)) return table;
  throw std::bad_alloc();
}

void FreeLargeTable(void* table, std::size_t bytes) noexcept {
  if (bytes >= ownMappingFrom)
    UnmapHugePages(static_cast<std::byte*>(table), bytes);
  else
    std::free(table);
}

}  // namespace vesk
