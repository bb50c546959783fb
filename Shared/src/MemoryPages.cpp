/*
 * Brings a range's pages in before use, first by asking the kernel, then by reading.
 */
#include "shared/MemoryPages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

bool PopulatePages(void* begin, std::size_t size) noexcept {
  const auto pageSize = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
  const auto start = reinterpret_cast<std::uintptr_t>(begin);
  // Only whole pages inside the range count: with 4096-byte pages, start 100 and size 8192 leave
  // 4096 to 8192.
  const std::uintptr_t first = (start + pageSize - 1) / pageSize * pageSize;
  const std::uintptr_t end = (start + size) / pageSize * pageSize;
  if (end <= first) return true;
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
}

void PreparePages(void* begin, std::size_t size) noexcept {
  PopulatePages(begin, size);
  const auto pageSize = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  const volatile char* const bytes = static_cast<const char*>(begin);
  // Volatile keeps these otherwise unused reads, which also serve when madvise fails.
  for (std::size_t at = 0; at < size; at += pageSize) (void)bytes[at];
}
