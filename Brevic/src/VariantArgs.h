#pragma once

#include "FieldKey.h"
#include "com/bstr.h"
#include "com/variant.h"

namespace brevic {

// A BSTR as a record key: a null BSTR is the null key, distinct from "".
inline FieldKeyView keyOf(BSTR key) { return {key == nullptr, com::view(key)}; }

// Makes `out` the VT_ERROR value with E_INVALIDARG that reading members hand
// back when they find nothing.
inline void setNotFound(VARIANT* out) {
  VariantInit(out);
  out->vt = VT_ERROR;
  out->scode = E_INVALIDARG;
}

}  // namespace brevic

namespace brevic {

// Makes `out` VT_UNKNOWN holding an object's identity pointer (one more reference).
inline void setIdentity(IUnknown* identity, VARIANT* out) {
  VariantInit(out);
  out->vt = VT_UNKNOWN;
  out->punkVal = identity;
  identity->AddRef();
}

}  // namespace brevic
