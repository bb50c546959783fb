/*
 * Numbers the calls of fault_point_fails from 0 since the last arming and makes the one whose
 * number was armed report failure.
 */
#include "project/fault_points.h"

#include <atomic>

namespace {

std::atomic<bool> counting{false};
std::atomic<long> armed{-1};
std::atomic<long> passed{0};
std::atomic<bool> fired{false};

}  // namespace

bool fault_point_fails() noexcept {
  if (!counting.load(std::memory_order_relaxed)) return false;
  const long number = passed.fetch_add(1);
  if (number != armed.load()) return false;
  fired.store(true);
  return true;
}

void arm_fault_point(long point) noexcept {
  // Counting is off during the reset and comes back on last, once all values are set.
  counting.store(false);
  armed.store(point);
  passed.store(0);
  fired.store(false);
  counting.store(true);
}

long fault_points_passed() noexcept { return passed.load(); }

bool fault_point_fired() noexcept { return fired.load(); }
