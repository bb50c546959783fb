#pragma once

// The one allocator of the engine's plain arrays (project rows, run results,
// engine records). They live on the C heap because the layout contract lets
// other deliverables hand over and take such arrays: whoever allocates them for
// a project or an engine object uses these two functions.

#include <cstddef>
#include <cstdlib>
#include <type_traits>

#include "project/fault_points.h"

// `count` zero-filled elements of a plain type; null when `count` is below 1 or
// memory is short, so callers test the count before treating null as a failure.
template <class T>
T* heap_alloc(long long count) {
  static_assert(std::is_trivially_copyable_v<T> && std::is_standard_layout_v<T>,
                "engine arrays hold plain records only");
  if (count < 1 || fault_point_fails()) return nullptr;
  return static_cast<T*>(std::calloc(static_cast<std::size_t>(count), sizeof(T)));
}

// Releases an array of heap_alloc and nulls the pointer; a null pointer is fine.
template <class T>
void heap_free(T*& array) {
  std::free(array);
  array = nullptr;
}
