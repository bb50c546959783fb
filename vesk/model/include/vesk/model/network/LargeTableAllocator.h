#pragma once

#include <cstddef>
#include <new>

namespace vesk {

// Where the network's large tables live. A table of a large network spans
// megabytes that are reached at random; in pages of 4 KiB nearly every look-up
// misses the address cache and every page is a fault of its own. Tables from
// a few megabytes up are mapped on their own and offered huge pages.
void* AllocateLargeTable(std::size_t bytes);
void FreeLargeTable(void* table, std::size_t bytes) noexcept;

template <class T>
struct LargeTableAllocator {
  using value_type = T;

  LargeTableAllocator() = default;
  template <class U>
  LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) { return static_cast<T*>(AllocateLargeTable(count * sizeof(T))); }
  void deallocate(T* table, std::size_t count) noexcept { FreeLargeTable(table, count * sizeof(T)); }

  template <class U>
  bool operator==(const LargeTableAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace vesk
