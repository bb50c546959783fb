#include "vesk/calc/Stopwatch.h"

#include <chrono>

#include "shared/util_trace.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk {
namespace {

std::uint32_t ClockMilliseconds() {
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  // Wraps as the multimedia timer's count did; differences stay right.
  return static_cast<std::uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace

Stopwatch::Stopwatch() { Mark(0); }

void Stopwatch::Mark(int slot) {
  if (!IsTestMode() || slot < 0 || slot > 3) return;
  const std::uint32_t now = ClockMilliseconds();
  slots_[static_cast<std::size_t>(slot)] = slot == 0 ? now : now - slots_[0];
}

void Stopwatch::Trace(std::string_view label) const {
  if (!IsTestMode()) return;
  // As signed counts, so that a slot never marked shows as -1.
  const auto value = [this](int slot) { return static_cast<long>(static_cast<std::int32_t>(Slot(slot))); };
  // A stream of its own: workers trace at the same time.
  TraceStream stream;
  stream << label << "  " << value(1) << ", " << value(2) << ", " << value(3) << "\n";
}

}  // namespace vesk
