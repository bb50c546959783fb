/*
 * Maps ids to objects in one map for the whole process and lets a Transaction undo changes made
 * while it is active. Each change first reports the id's former object to the innermost
 * transaction. On destruction a transaction puts those entries back, or, if kept, hands them to
 * the enclosing one. Transactions must therefore end in the reverse order of their start.
 */
#include "vesk/model/items/ObjectIdRegistry.h"

namespace vesk::ObjectIdRegistry {
namespace {

std::unordered_map<std::uint32_t, VeskObject*>& Map() {
  static std::unordered_map<std::uint32_t, VeskObject*> map;
  return map;
}

Transaction* activeTransaction = nullptr;

void BeforeChange(std::uint32_t id) {
  if (activeTransaction) activeTransaction->Remember(id, Lookup(id));
}

}  // namespace

VeskObject* Lookup(std::uint32_t id) {
  const auto it = Map().find(id);
  return it == Map().end() ? nullptr : it->second;
}

void Register(std::uint32_t id, VeskObject* object) {
  BeforeChange(id);
  Map()[id] = object;
}

bool Remove(std::uint32_t id) {
  BeforeChange(id);
  return Map().erase(id) > 0;
}

// Leaves the entry alone when the id has meanwhile passed to another object.
bool RemoveIfMapsTo(std::uint32_t id, const VeskObject* object) {
  const auto it = Map().find(id);
  if (it == Map().end() || it->second != object) return false;
  BeforeChange(id);
  Map().erase(id);
  return true;
}

Transaction::Transaction() : outer_(activeTransaction) { activeTransaction = this; }

Transaction::~Transaction() {
  activeTransaction = outer_;
  for (const auto& [id, previous] : previous_) {
    if (kept_) {
      if (outer_) outer_->Remember(id, previous);
    } else if (previous) {
      Map()[id] = previous;
    } else {
      Map().erase(id);
    }
  }
}

// Keeps only the first report for an id, which is its state when the transaction began: if A is
// replaced by B and then by C, A comes back. A null means the id was unmapped, so undoing erases
// it.
void Transaction::Remember(std::uint32_t id, VeskObject* previous) { previous_.try_emplace(id, previous); }

}  // namespace vesk::ObjectIdRegistry
