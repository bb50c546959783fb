#pragma once

// The engine's allocations of plain and large arrays and the tasks of its
// thread pools pass a fault point each. A test arms one of them to fail, so
// that every way a run can run out of memory is tried; unarmed, a fault point
// costs one relaxed load.

#include <cstddef>
#include <new>

// Memory the engine could not get, with the size it asked for.
class allocation_failure : public std::bad_alloc {
public:
  explicit allocation_failure(std::size_t bytes) noexcept : bytes_(bytes) {}
  std::size_t bytes() const noexcept { return bytes_; }
  const char* what() const noexcept override { return "engine allocation failed"; }

private:
  std::size_t bytes_;
};

// True when this fault point must fail: the one armed. Thread-safe.
bool fault_point_fails() noexcept;

// Test hooks: from now on count fault points, and fail the one numbered
// `point` (0 the next one; -1 none). Returns how many points passed since the
// last arm, and whether the armed one was reached.
void arm_fault_point(long point) noexcept;
long fault_points_passed() noexcept;
bool fault_point_fired() noexcept;
