/*
 * Looks the held id up on every call, so an unregistered id resolves to null.
 */
#include "vesk/model/PointerHolder.h"

#include "vesk/model/ObjectIdRegistry.h"

namespace vesk {

const RuntimeClass PointerHolder::classInfo{"PointerHolder", &VeskObject::classInfo};

VeskObject* PointerHolder::Resolve() const { return ObjectIdRegistry::Lookup(heldId); }

}  // namespace vesk
