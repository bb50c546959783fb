#include "vesk/model/network/LargeTableAllocator.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace vesk {
namespace {

constexpr std::size_t hugePage = std::size_t{2} << 20;
// Below this a table shares the heap: a huge page of its own would mostly
// stay empty.
constexpr std::size_t ownMappingFrom = 2 * hugePage;

std::size_t MappedSize(std::size_t bytes) { return (bytes + hugePage - 1) / hugePage * hugePage; }

}  // namespace

void* AllocateLargeTable(std::size_t bytes) {
  if (bytes < ownMappingFrom) {
    if (void* table = std::malloc(bytes ? bytes : 1)) return table;
    throw std::bad_alloc();
  }
  // Mapped a huge page larger, so that the table can start on a huge page's
  // boundary; the slack before and after goes back at once.
  const std::size_t size = MappedSize(bytes);
  void* mapped = ::mmap(nullptr, size + hugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) throw std::bad_alloc();
  auto* base = static_cast<char*>(mapped);
  const auto address = reinterpret_cast<std::uintptr_t>(base);
  char* aligned = base + (hugePage - address % hugePage) % hugePage;
  if (aligned > base) ::munmap(base, static_cast<std::size_t>(aligned - base));
  if (char* end = aligned + size; end < base + size + hugePage)
    ::munmap(end, static_cast<std::size_t>(base + size + hugePage - end));
  // Advice only: without huge pages the table works in small ones.
  ::madvise(aligned, size, MADV_HUGEPAGE);
  return aligned;
}

void FreeLargeTable(void* table, std::size_t bytes) noexcept {
  if (bytes < ownMappingFrom)
    std::free(table);
  else
    ::munmap(table, MappedSize(bytes));
}

}  // namespace vesk
