#pragma once

#include "CompoundPersistence.h"
#include "com/hresult.h"
#include "com/stream.h"
#include "com/unknown.h"

namespace brevic {

// The stream of a record or collection (IPersistStreamInit): the XML form,
// or, for a record once its class has completed a compound-file operation,
// the plain stream form where it can carry the record (no nested objects, no
// byte arrays; the XML form carries those). A collection always takes the
// XML form, the only one that holds its items.
HRESULT SaveObjectStream(IUnknown* self, const CompoundClassState& state, IStream* stream);
// Reads either form, told apart by the stream's first bytes. A stream that
// does not read leaves the object as it was: S_FALSE for XML that does not
// read, STG_E_READFAULT for a damaged plain form (or a plain form given to a
// collection).
HRESULT LoadObjectStream(IUnknown* self, IStream* stream);

}  // namespace brevic
