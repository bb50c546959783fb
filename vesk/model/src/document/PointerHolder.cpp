/*
 * Keeps references to objects by registry id rather than by address. HoldListItems turns item
 * pointers into ids, and ResolveListHolders later turns them back through Resolve, which looks the
 * id up anew on each call. A holder can instead carry a document pointer or own an action stack.
 */
#include "vesk/model/document/PointerHolder.h"

#include "vesk/model/document/ActionStack.h"
#include "vesk/model/items/ObjectIdRegistry.h"
#include "vesk/model/items/VeskItem.h"

namespace vesk {

const RuntimeClass PointerHolder::classInfo{"PointerHolder", &VeskObject::classInfo};

PointerHolder::PointerHolder(VeskObject& object) : heldId(object.GetObjectId()) {}

PointerHolder::PointerHolder(CVeskDoc& document) : heldDocument_(&document) { GetObjectId(); }

PointerHolder::PointerHolder(std::unique_ptr<ActionStack> stack) : heldStack_(std::move(stack)) {
  GetObjectId();
}

// The stack is not copied: it stays with its one owner, the source holder.
PointerHolder::PointerHolder(const PointerHolder& other)
    : VeskObject(other), heldId(other.heldId), heldDocument_(other.heldDocument_) {}

PointerHolder::~PointerHolder() = default;

VeskObject* PointerHolder::Resolve() const {
  return heldId == 0 ? nullptr : ObjectIdRegistry::Lookup(heldId);
}

std::vector<PointerHolder> HoldListItems(const std::vector<VeskItem*>& items) {
  std::vector<PointerHolder> holders;
  holders.reserve(items.size());
  for (VeskItem* item : items) holders.emplace_back(*item);
  return holders;
}

// Ids that find nothing, or something other than an item, are skipped, so the result can be
// shorter than the input and indexes need not correspond.
std::vector<VeskItem*> ResolveListHolders(const std::vector<PointerHolder>& holders) {
  std::vector<VeskItem*> items;
  for (const PointerHolder& holder : holders) {
    VeskObject* object = holder.Resolve();
    if (object && object->IsVeskItem()) items.push_back(static_cast<VeskItem*>(object));
  }
  return items;
}

}  // namespace vesk
