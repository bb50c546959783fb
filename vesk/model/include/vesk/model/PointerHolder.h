#pragma once

#include <cstdint>

#include "vesk/model/VeskObject.h"

namespace vesk {

// Names a model object by its object id, so that the name survives the
// object being destroyed and re-created under the same id.
class PointerHolder : public VeskObject {
public:
  static const RuntimeClass classInfo;

  // Holds `object`, assigning it an id if it has none.
  explicit PointerHolder(VeskObject& object) : heldId(object.GetObjectId()) {}
  PointerHolder(const PointerHolder&) = default;

  const RuntimeClass& GetRuntimeClass() const override { return classInfo; }

  void Hold(VeskObject& object) { heldId = object.GetObjectId(); }
  // The object now registered under the held id; null when none is.
  VeskObject* Resolve() const;

  std::uint32_t heldId;
};

}  // namespace vesk
