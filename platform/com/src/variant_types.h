#pragma once

#include "com/variant.h"

namespace com::detail {

// Scalar types a variant or an array element can hold (VT_VARIANT only as an
// element or by reference).
bool isScalarType(VARTYPE type);
// Whether `vt`, with its VT_ARRAY and VT_BYREF flags, is a type this layer
// handles.
bool isValidVariantType(VARTYPE vt);

}  // namespace com::detail
