/*
 * Turns variant values into what the pages display: texts for plain values and arrays, object
 * pointers for nested data.
 */
#include "RowValues.h"

#include "com/safearray.h"
#include "data_util/BrevicObjects.h"
#include "data_util/VariantHelpers.h"

namespace brevic_viewer {

std::string ValueText(const VARIANT& value) {
  if (ObjectOfValue(value)) return {};
  return VariantToString(value, "");
}

com::ComPtr<IUnknown> ObjectOfValue(const VARIANT& value) { return ObjectFromVariant<IUnknown>(value); }

std::vector<std::string> TextsOfArray(const VARIANT& array) {
  std::vector<std::string> texts;
  if (!(array.vt & VT_ARRAY) || !array.parray) return texts;
  // Starts as an empty range, so the loop does nothing until the bounds are filled in; both are
  // inclusive, so 0 and 2 visit three elements.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array.parray, 1, &lower);
  SafeArrayGetUBound(array.parray, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    com::ComVariant element;
    if (SUCCEEDED(SafeArrayGetElement(array.parray, &i, &element)))
      texts.push_back(VariantToString(element, ""));
  }
  return texts;
}

}  // namespace brevic_viewer
