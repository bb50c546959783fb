/*
 * Builds the whole array before `out` receives it, so a failure midway destroys the partial array
 * with its strings.
 */
#include "KeyArray.h"

#include "com/bstr.h"
#include "com/safearray.h"

namespace brevic {

HRESULT makeKeyArray(const std::vector<FieldKeyView>& keys, VARIANT* out) {
  VariantInit(out);
  SAFEARRAY* array = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(keys.size()));
  if (!array) return E_OUTOFMEMORY;
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) {
    SafeArrayDestroy(array);
    return E_OUTOFMEMORY;
  }
  auto* elements = static_cast<VARIANT*>(data);
  bool complete = true;
  for (std::size_t i = 0; i < keys.size() && complete; ++i) {
    elements[i].vt = VT_BSTR;
    // Skips the allocation check, since a null string here is no failure; an empty key still gets
    // an allocated zero-length string.
    if (keys[i].null) {
      elements[i].bstrVal = nullptr;
      continue;
    }
    elements[i].bstrVal = SysAllocStringLen(keys[i].text.data(), static_cast<uint32_t>(keys[i].text.size()));
    complete = elements[i].bstrVal != nullptr;
  }
  // Must precede the destroy below: SafeArrayDestroy refuses an array that is still locked.
  SafeArrayUnaccessData(array);
  if (!complete) {
    SafeArrayDestroy(array);
    return E_OUTOFMEMORY;
  }
  out->vt = VT_ARRAY | VT_VARIANT;
  out->parray = array;
  return S_OK;
}

}  // namespace brevic
