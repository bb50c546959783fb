/*
 * Hands out raw blocks for large arrays: from malloc below 2 MiB, otherwise aligned to 2 MiB and
 * rounded up to whole units, so that huge pages can back them.
 */
#include "vorn/large_array.h"

#include <sys/mman.h>

#include <cstdlib>

namespace large_array_detail {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;

std::size_t rounded_up(std::size_t bytes) { return (bytes + huge_page - 1) / huge_page * huge_page; }

}  // namespace

void* allocate(std::size_t bytes) {
  // Zero bytes ask for one, since malloc(0) may return null, which would look like a failure.
  if (bytes < huge_page) {
    if (void* block = std::malloc(bytes == 0 ? 1 : bytes)) return block;
    throw std::bad_alloc();
  }
  void* block = std::aligned_alloc(huge_page, rounded_up(bytes));
  if (!block) throw std::bad_alloc();
  // Only advice: without huge pages the block works the same.
  madvise(block, rounded_up(bytes), MADV_HUGEPAGE);
  return block;
}

void deallocate(void* block, std::size_t) noexcept { std::free(block); }

}  // namespace large_array_detail
