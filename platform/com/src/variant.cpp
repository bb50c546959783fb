/*
 * Manages what a variant owns: initialising, clearing, copying and following references. Strings,
 * arrays and interface pointers held by value belong to the variant, while anything flagged
 * VT_BYREF is only borrowed and is never freed here. Both public copy functions build a finished
 * copy first and only then clear the destination, so a failure leaves the destination as it was.
 * Destinations must be initialised before the call, because their old content gets released.
 */
#include "com/variant.h"

#include <cstring>

#include "com/dispatch.h"
#include "com/safearray.h"
#include "variant_types.h"

void VariantInit(VARIANT* v) {
  if (!v) return;
  std::memset(v, 0, sizeof *v);
  v->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANT* v) {
  if (!v) return E_INVALIDARG;
  const VARTYPE vt = v->vt;
  // A type that is not recognised leaves the variant untouched, since its payload could not be
  // released correctly.
  if (!com::detail::isValidVariantType(vt)) return DISP_E_BADVARTYPE;
  if (vt & VT_ARRAY) {
    if (!(vt & VT_BYREF)) {
      const HRESULT hr = SafeArrayDestroy(v->parray);
      // The variant keeps its type and array pointer when the array cannot be destroyed.
      if (FAILED(hr)) return hr;
    }
  } else if (vt == VT_BSTR) {
    SysFreeString(v->bstrVal);
  } else if (vt == VT_UNKNOWN) {
    if (v->punkVal) v->punkVal->Release();
  } else if (vt == VT_DISPATCH) {
    if (v->pdispVal) v->pdispVal->Release();
  }
  VariantInit(v);
  return S_OK;
}

namespace {

HRESULT copyValue(VARIANT* dest, const VARIANT& src) {
  // The plain assignment already carries scalars and by-reference pointers; only owned payloads
  // need a copy or a reference of their own below.
  VARIANT copy = src;
  if ((src.vt & VT_ARRAY) && !(src.vt & VT_BYREF)) {
    const HRESULT hr = SafeArrayCopy(src.parray, &copy.parray);
    if (FAILED(hr)) return hr;
  } else if (src.vt == VT_BSTR && src.bstrVal) {
    // Passing the length keeps zeros embedded in the string.
    copy.bstrVal = SysAllocStringLen(src.bstrVal, SysStringLen(src.bstrVal));
    if (!copy.bstrVal) return E_OUTOFMEMORY;
  } else if (src.vt == VT_UNKNOWN && src.punkVal) {
    src.punkVal->AddRef();
  } else if (src.vt == VT_DISPATCH && src.pdispVal) {
    src.pdispVal->AddRef();
  }
  *dest = copy;
  return S_OK;
}

// Copies before clearing `dest`, which may own what `src` refers to.
HRESULT replaceWithCopy(VARIANT* dest, const VARIANT& src) {
  VARIANT copy;
  VariantInit(&copy);
  HRESULT hr = copyValue(&copy, src);
  if (SUCCEEDED(hr)) hr = VariantClear(dest);
  if (FAILED(hr)) {
    // Nothing has reached `dest` yet, so the copy is released here; after a failed copyValue it is
    // still empty.
    VariantClear(&copy);
    return hr;
  }
  *dest = copy;
  return S_OK;
}

// The value a VT_BYREF variant refers to, as a variant of its own type that
// borrows what it holds (strings, arrays and interfaces are not copied).
VARIANT dereference(const VARIANT& src) {
  VARIANT value;
  VariantInit(&value);
  // VT_BYREF | VT_I4 becomes VT_I4, for example. The result must not be cleared, as it owns none
  // of what it holds.
  const VARTYPE type = src.vt & ~VT_BYREF;
  value.vt = type;
  if (type & VT_ARRAY) {
    value.parray = *src.pparray;
    return value;
  }
  switch (type) {
    // The inner variant is returned whole, with its own type instead of VT_VARIANT.
    case VT_VARIANT: return *src.pvarVal;
    case VT_I1: value.cVal = *src.pcVal; break;
    case VT_UI1: value.bVal = *src.pbVal; break;
    case VT_I2: value.iVal = *src.piVal; break;
    case VT_UI2: value.uiVal = *src.puiVal; break;
    case VT_BOOL: value.boolVal = *src.pboolVal; break;
    case VT_I4: case VT_INT: value.lVal = *src.plVal; break;
    case VT_UI4: case VT_UINT: value.ulVal = *src.pulVal; break;
    case VT_ERROR: value.scode = *src.pscode; break;
    case VT_I8: value.llVal = *src.pllVal; break;
    case VT_UI8: value.ullVal = *src.pullVal; break;
    case VT_R4: value.fltVal = *src.pfltVal; break;
    case VT_R8: value.dblVal = *src.pdblVal; break;
    case VT_DATE: value.date = *src.pdate; break;
    case VT_CY: value.cyVal = *src.pcyVal; break;
    case VT_BSTR: value.bstrVal = *src.pbstrVal; break;
    case VT_UNKNOWN: value.punkVal = *src.ppunkVal; break;
    case VT_DISPATCH: value.pdispVal = *src.ppdispVal; break;
    default: break;
  }
  return value;
}

}  // namespace

HRESULT VariantCopy(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (dest == src) return S_OK;
  if (!com::detail::isValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
  return replaceWithCopy(dest, *src);
}

HRESULT VariantCopyInd(VARIANT* dest, const VARIANT* src) {
  if (!dest || !src) return E_INVALIDARG;
  if (!com::detail::isValidVariantType(src->vt)) return DISP_E_BADVARTYPE;
  if (!(src->vt & VT_BYREF)) return VariantCopy(dest, src);
  // A variant by reference must refer to a plain value, not another reference.
  if ((src->vt & ~VT_BYREF) == VT_VARIANT && (src->pvarVal->vt & VT_BYREF))
    return DISP_E_BADVARTYPE;
  // Copy before clearing: `dest` may be the variant that `src` points into.
  return replaceWithCopy(dest, dereference(*src));
}

// The locale is ignored, so the result is the same for every LCID.
HRESULT VariantChangeTypeEx(VARIANT* dest, const VARIANT* src, LCID, uint16_t flags, VARTYPE vt) {
  return VariantChangeType(dest, src, flags, vt);
}

namespace com {

VARIANT missingArgument() {
  VARIANT v;
  VariantInit(&v);
  // Automation marks an omitted optional argument by this pair of type and error code.
  v.vt = VT_ERROR;
  v.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

}  // namespace com
