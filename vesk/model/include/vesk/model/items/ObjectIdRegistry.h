#pragma once

#include <cstdint>
#include <unordered_map>

namespace vesk {

class VeskObject;

// The process-wide map from object id to live model object. It owns nothing.
// User-interface thread only.
namespace ObjectIdRegistry {

// The object registered under `id`, or null.
VeskObject* Lookup(std::uint32_t id);
// Maps `id` to `object`, replacing any previous mapping of the id.
void Register(std::uint32_t id, VeskObject* object);
// Removes the mapping of `id`, whatever it maps to; whether there was one.
bool Remove(std::uint32_t id);
// Removes the mapping of `id` only when it maps to `object`, so that an object
// destroyed after its replacement was registered under the same id leaves the
// replacement's mapping alone; whether a mapping was removed.
bool RemoveIfMapsTo(std::uint32_t id, const VeskObject* object);

// Remembers, while it lives, the mapping each id had before its first change;
// unless kept, its end puts every changed id's mapping back. An inner
// transaction that is kept hands what it remembers to the outer one.
class Transaction {
public:
  Transaction();
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void Keep() { kept_ = true; }
  // Called by the registry before it changes the mapping of `id`.
  void Remember(std::uint32_t id, VeskObject* previous);

private:
  Transaction* outer_;
  std::unordered_map<std::uint32_t, VeskObject*> previous_;  // null: no mapping
  bool kept_ = false;
};

}  // namespace ObjectIdRegistry
}  // namespace vesk
