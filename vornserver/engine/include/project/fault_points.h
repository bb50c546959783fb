#pragma once

// The engine's allocations of plain and large arrays and the tasks of its
// thread pools pass a fault point each. A test arms one of them to fail, so
// that every way a run can run out of memory is tried; unarmed, a fault point
// costs one relaxed load.

#include <cstddef>
#include <new>
#include <utility>

// Memory the engine could not get, with the size it asked for and, when the
// allocating code knows better than its caller, what it was for.
class allocation_failure : public std::bad_alloc {
public:
  explicit allocation_failure(std::size_t bytes, const char* array = nullptr) noexcept
      : bytes_(bytes), array_(array) {}
  std::size_t bytes() const noexcept { return bytes_; }
  // A static text, or null.
  const char* array() const noexcept { return array_; }
  const char* what() const noexcept override { return "engine allocation failed"; }

private:
  std::size_t bytes_;
  const char* array_;
};

// True when this fault point must fail: the one armed. Thread-safe.
bool fault_point_fails() noexcept;

// Test hooks: from now on count fault points, and fail the one numbered
// `point` (0 the next one; -1 none). Returns how many points passed since the
// last arm, and whether the armed one was reached.
void arm_fault_point(long point) noexcept;
long fault_points_passed() noexcept;
bool fault_point_fired() noexcept;

// Runs `allocate`, which makes `array` of about `bytes` through an allocator
// without a fault point of its own (the standard library's, Eigen's): passes
// one for it, and turns the std::bad_alloc it throws into an
// allocation_failure naming the array and its size.
template <class Allocate>
decltype(auto) sized_allocation(const char* array, std::size_t bytes, Allocate&& allocate) {
  if (fault_point_fails()) throw allocation_failure(bytes, array);
  try {
    return std::forward<Allocate>(allocate)();
  } catch (const allocation_failure&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw allocation_failure(bytes, array);
  }
}
