#include "vesk/model/network/ItemLists.h"

#include "vesk/model/drawing/DxfElement.h"

namespace vesk {
namespace {

// A drawing element stands at its first vertex.
VeskItem* Positioned(VeskItem* item) {
  if (item && item->IsKindOf(DxfElement::classInfo)) static_cast<DxfElement*>(item)->GetVertex(0, false);
  return item;
}

}  // namespace

VeskItem* ListHead(const ItemList& list) { return list.empty() ? nullptr : Positioned(list.front()); }

VeskItem* ListNext(const ItemList& list, std::size_t& position) {
  return position < list.size() ? Positioned(list[position++]) : nullptr;
}

}  // namespace vesk
