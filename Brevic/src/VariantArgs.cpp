/*
 * Converts a VARIANT argument to an int, with a fallback for failed conversions.
 */
#include "VariantArgs.h"

#include "com/com_variant.h"

namespace brevic {

int variantToInt(const VARIANT& value, int fallback) {
  // COM passes an omitted optional argument as VT_ERROR.
  if (value.vt == VT_ERROR) return fallback;
  com::ComVariant converted;
  if (FAILED(VariantChangeType(&converted, &value, 0, VT_I4))) return fallback;
  return converted.lVal;
}

}  // namespace brevic
