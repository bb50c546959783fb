#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace vesk {

// Times the stages of a calculation in test mode: slot 0 holds the start in
// milliseconds of the steady clock, slots 1 to 3 the milliseconds from the
// start to three marks. Every slot starts at -1 (all bits set); outside test
// mode they stay so.
class Stopwatch {
public:
  static constexpr std::uint32_t unset = static_cast<std::uint32_t>(-1);

  // Marks slot 0.
  Stopwatch();
  // Slot 0: the clock now; 1 to 3: the milliseconds since slot 0; other slots
  // nothing. Test mode only.
  void Mark(int slot);
  // Test mode only: one trace line, the label followed by slots 1, 2 and 3.
  void Trace(std::string_view label) const;

  std::uint32_t Slot(int slot) const { return slots_.at(static_cast<std::size_t>(slot)); }

private:
  std::array<std::uint32_t, 4> slots_{unset, unset, unset, unset};
};

}  // namespace vesk
