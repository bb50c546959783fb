/*
 * Answers questions of class ancestry by walking the base chain, and finds classes by name.
 */
#include "vesk/model/file_format/RuntimeClass.h"

namespace vesk {

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& other) const {
  for (const RuntimeClass* c = this; c; c = c->base)
    if (c == &other) return true;
  return false;
}

// kindsKnown marks the stored value as computed even without kind bits. Threads that meet here
// store the same result, so relaxed order is enough.
std::uint32_t RuntimeClass::GatherKinds() const {
  std::uint32_t kinds = kindsKnown;
  for (const RuntimeClass* c = this; c; c = c->base) kinds |= c->ownKindBit;
  gatheredKinds.store(kinds, std::memory_order_relaxed);
  return kinds;
}

const RuntimeClass* ClassCatalog::Find(std::string_view name) const {
  for (const RuntimeClass* c : classes_)
    if (c->name == name) return c;
  return nullptr;
}

}  // namespace vesk
