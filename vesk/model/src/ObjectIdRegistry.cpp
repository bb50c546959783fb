/*
 * Keeps one process-wide table from numeric ids to object pointers, which it neither owns nor
 * deletes. Registering an id again replaces its pointer.
 */
#include "vesk/model/ObjectIdRegistry.h"

#include <unordered_map>

namespace vesk::ObjectIdRegistry {
namespace {

std::unordered_map<std::uint32_t, VeskObject*>& Map() {
  static std::unordered_map<std::uint32_t, VeskObject*> map;
  return map;
}

}  // namespace

VeskObject* Lookup(std::uint32_t id) {
  const auto it = Map().find(id);
  return it == Map().end() ? nullptr : it->second;
}

void Register(std::uint32_t id, VeskObject* object) { Map()[id] = object; }

bool Remove(std::uint32_t id) { return Map().erase(id) > 0; }

// Removes the entry only while it still names this object, so an id since registered for another
// object keeps its mapping.
bool RemoveIfMapsTo(std::uint32_t id, const VeskObject* object) {
  const auto it = Map().find(id);
  if (it == Map().end() || it->second != object) return false;
  Map().erase(it);
  return true;
}

}  // namespace vesk::ObjectIdRegistry
