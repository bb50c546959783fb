#pragma once

#include <cstddef>

#include "vesk/model/network/Network.h"

namespace vesk {

// The list's first item; null for an empty list. A drawing element's
// position is set to its first vertex first, here and in ListNext.
VeskItem* ListHead(const ItemList& list);
// The item at `position`, which then moves past it; null at the end.
VeskItem* ListNext(const ItemList& list, std::size_t& position);

}  // namespace vesk
