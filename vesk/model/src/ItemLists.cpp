/*
 * Walks an item list by position, giving null at its end.
 */
#include "vesk/model/ItemLists.h"

namespace vesk {

VeskItem* ListHead(const ItemList& list) { return list.empty() ? nullptr : list.front(); }

VeskItem* ListNext(const ItemList& list, std::size_t& position) {
  return position < list.size() ? list[position++] : nullptr;
}

}  // namespace vesk
