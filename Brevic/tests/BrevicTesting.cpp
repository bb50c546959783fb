/*
 * Helpers for the tests: one unpacks a variant array into strings, the other builds a record from
 * a list of keys.
 */
#include "BrevicTesting.h"

#include "CBrevic.h"
#include "com/safearray.h"

namespace brevic::testing {

std::vector<std::string> arrayTexts(const VARIANT& array) {
  std::vector<std::string> texts;
  if (array.vt != (VT_ARRAY | VT_VARIANT)) return texts;
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array.parray, 1, &lower);
  SafeArrayGetUBound(array.parray, 1, &upper);
  for (LONG i = lower; i <= upper; ++i) {
    com::ComVariant element;
    SafeArrayGetElement(array.parray, &i, &element);
    // Other types get a marker instead of being dropped, so positions in the result match those in
    // the array.
    texts.push_back(element.vt == VT_BSTR ? com::toUtf8(element.bstrVal) : "<not text>");
  }
  return texts;
}

com::ComPtr<IBrevic> recordWithKeys(std::initializer_list<const char*> keys) {
  com::ComPtr<IBrevic> record = com::makeObject<CBrevic>();
  // The key doubles as the text value, so "k" holds "k".
  for (const char* key : keys) record->put_Field(com::ComBSTR(key), com::ComVariant(key));
  return record;
}

}  // namespace brevic::testing
