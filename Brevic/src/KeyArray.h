#pragma once

#include <vector>

#include "FieldKey.h"
#include "com/hresult.h"
#include "com/variant.h"

namespace brevic {

// Hands back the keys as a one-dimensional VT_ARRAY|VT_VARIANT from 0, one
// VT_BSTR copy per key in the given order (a null key stays a null string).
// `out` is overwritten, not cleared; on failure it is left VT_EMPTY and the
// result is E_OUTOFMEMORY.
HRESULT makeKeyArray(const std::vector<FieldKeyView>& keys, VARIANT* out);

}  // namespace brevic
