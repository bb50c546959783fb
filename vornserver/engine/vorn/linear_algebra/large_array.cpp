/*
 * Hands out raw blocks for large arrays, aligned to a cache line below 2 MiB and to 2 MiB from
 * there on. A failure, real or raised by the fault point, leaves as allocation_failure with the
 * size asked for.
 */
#include "vorn/large_array.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>

#include "project/fault_points.h"

namespace large_array_detail {
namespace {

constexpr std::size_t huge_page = std::size_t{2} << 20;
constexpr std::size_t cache_line = 64;

std::size_t rounded_up(std::size_t bytes, std::size_t unit) {
  // aligned_alloc wants a multiple of the alignment: with a unit of 64, 100 bytes become 128, and
  // 0 bytes still get 64.
  return std::max<std::size_t>(1, (bytes + unit - 1) / unit) * unit;
}

}  // namespace

void* allocate(std::size_t bytes) {
  if (fault_point_fails()) throw allocation_failure(bytes);
  if (bytes < huge_page) {
    if (void* block = std::aligned_alloc(cache_line, rounded_up(bytes, cache_line))) return block;
    throw allocation_failure(bytes);
  }
  void* block = std::aligned_alloc(huge_page, rounded_up(bytes, huge_page));
  if (!block) throw allocation_failure(bytes);
  // Only advice: without huge pages the block works the same.
  madvise(block, rounded_up(bytes, huge_page), MADV_HUGEPAGE);
  return block;
}

void deallocate(void* block, std::size_t) noexcept { std::free(block); }

}  // namespace large_array_detail
