/*
 * Decides which type tags the variant code accepts, by splitting a tag into its base type and its
 * array and by-reference flags.
 */
#include "variant_types.h"

namespace com::detail {

bool isScalarType(VARTYPE type) {
  switch (type) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4:
    case VT_INT: case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8:
    case VT_CY: case VT_DATE: case VT_BOOL: case VT_ERROR: case VT_BSTR:
    case VT_UNKNOWN: case VT_DISPATCH:
      return true;
    default:
      return false;
  }
}

bool isValidVariantType(VARTYPE vt) {
  const VARTYPE type = vt & VT_TYPEMASK;
  if (vt & ~(VT_TYPEMASK | VT_ARRAY | VT_BYREF)) return false;
  // VT_EMPTY and VT_NULL take no flags, whereas VT_VARIANT is valid only with one.
  if (vt & (VT_ARRAY | VT_BYREF)) return isScalarType(type) || type == VT_VARIANT;
  return type == VT_EMPTY || type == VT_NULL || isScalarType(type);
}

}  // namespace com::detail
