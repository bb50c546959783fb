#pragma once

#include <cstddef>
#include <utility>

namespace vesk {

// Takes out the entry at `hole` of a table with linear probing and a size of a
// power of two: the entries after it that would no longer be found move back
// into it, so no tombstones pile up. `isFree(slot)` tells an empty slot,
// `homeOf(slot)` where an entry's probe starts.
template <class Table, class IsFree, class HomeOf>
void EraseByBackwardShift(Table& table, std::size_t hole, IsFree isFree, HomeOf homeOf) {
  const std::size_t mask = table.size() - 1;
  for (std::size_t at = (hole + 1) & mask; !isFree(table[at]); at = (at + 1) & mask) {
    const std::size_t home = homeOf(table[at]);
    if (((at - home) & mask) >= ((at - hole) & mask)) {
      table[hole] = std::move(table[at]);
      hole = at;
    }
  }
  table[hole] = {};
}

}  // namespace vesk
