#pragma once

// Storage for the engine's largest arrays (the inverse of the normal matrix,
// the profile): blocks of 2 MiB and more are aligned to 2 MiB and offered to
// the kernel for huge pages, so that first touching them costs one page fault
// per 2 MiB instead of one per 4 KiB. Where the kernel declines, they are
// ordinary memory. Every block is aligned to 64 bytes at least. Elements
// constructed without a value are left uninitialised, as `new double[n]`
// leaves them: an array the engine writes whole is not written twice.

#include <cstddef>
#include <new>
#include <utility>
#include <vector>

#include "project/fault_points.h"

namespace large_array_detail {

// Throws allocation_failure (a std::bad_alloc) when memory is short.
void* allocate(std::size_t bytes);
void deallocate(void* block, std::size_t bytes) noexcept;

}  // namespace large_array_detail

template <class T>
struct large_allocator {
  using value_type = T;

  large_allocator() = default;
  template <class U>
  large_allocator(const large_allocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > static_cast<std::size_t>(-1) / sizeof(T))
      throw allocation_failure(static_cast<std::size_t>(-1));
    return static_cast<T*>(large_array_detail::allocate(count * sizeof(T)));
  }
  void deallocate(T* block, std::size_t count) noexcept {
    large_array_detail::deallocate(block, count * sizeof(T));
  }

  template <class U>
  void construct(U* element) noexcept {
    ::new (static_cast<void*>(element)) U;
  }
  template <class U, class... Args>
  void construct(U* element, Args&&... args) {
    ::new (static_cast<void*>(element)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const large_allocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using large_array = std::vector<T, large_allocator<T>>;
