#pragma once

#include <cstdint>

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

}  // namespace ObjectIdRegistry
}  // namespace vesk
