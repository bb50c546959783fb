#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace vesk {

// Where an item stands in its network beside the others: what undo needs to
// give back exactly the lists and parallel numbers there were. Positions
// count in the lists as they are while the item is in them.
struct ItemPlacement {
  static constexpr std::size_t atEnd = SIZE_MAX;

  // In the all-objects or all-observations list, and in the item's type list.
  std::size_t allPosition = atEnd;
  std::size_t typePosition = atEnd;
  // The parallel numbers of the observations joining the item's ends, in
  // list order; none for objects and when not known, which sets nothing.
  std::vector<std::uint32_t> parallelNumbers;
};

}  // namespace vesk
