/*
 * Converts VARIANT arguments with a fallback for those left out, and calls a member of an
 * IDispatch object by name or number. The conversions share convertOptional, and InvokeMember uses
 * VariantToInt for numeric members.
 */
#include "data_util/VariantHelpers.h"

#include <vector>

#include "com/com_bstr.h"

namespace {

// The value converted to `type`, or nothing when it was not given or does not
// convert.
bool convertOptional(const VARIANT& value, VARTYPE type, com::ComVariant& converted) {
  // COM passes an omitted optional argument as VT_ERROR.
  if (value.vt == VT_ERROR) return false;
  return SUCCEEDED(VariantChangeType(&converted, &value, 0, type));
}

}  // namespace

// The default stands in for omitted and unconvertible values: "12" gives 12 and "abc" the default.
// An empty variant does convert, to 0.
int VariantToInt(const VARIANT& value, int defaultValue) {
  com::ComVariant converted;
  return convertOptional(value, VT_I4, converted) ? converted.lVal : defaultValue;
}

CStdString VariantToString(const VARIANT& value, std::string_view defaultText) {
  com::ComVariant converted;
  if (!convertOptional(value, VT_BSTR, converted)) return CStdString(defaultText);
  return CStdString(com::toUtf8(converted.bstrVal));
}

// Only an omitted value is replaced; empty and null variants pass through.
com::ComVariant VariantOrDefault(const VARIANT& value, const VARIANT& defaultValue) {
  return com::ComVariant(value.vt == VT_ERROR ? defaultValue : value);
}

com::ComVariant MissingVariant() { return com::ComVariant::missing(); }

bool IsStringVariant(const VARIANT& value) {
  return value.vt == VT_BSTR || value.vt == (VT_BSTR | VT_BYREF);
}

HRESULT InvokeMember(com::ComVariant& result, IDispatch* object, const VARIANT& member,
                     std::span<const com::ComVariant> arguments) {
  // Cleared first and set only on success, so after a failure the caller finds an empty result,
  // not an old one.
  result.clear();
  if (object == nullptr) return E_POINTER;
  DISPID id = 0;
  if (IsStringVariant(member)) {
    const BSTR name = member.vt == VT_BSTR ? member.bstrVal : member.pbstrVal ? *member.pbstrVal : nullptr;
    com::ComBSTR copy(name);
    LPOLESTR names[] = {copy.get()};
    const HRESULT hr = object->GetIDsOfNames(GUID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr)) return hr;
  } else {
    // A member that is no number becomes DISPID_UNKNOWN.
    id = VariantToInt(member, DISPID_UNKNOWN);
  }
  // Invoke takes the last argument first.
  std::vector<com::ComVariant> reversed(arguments.rbegin(), arguments.rend());
  // The array is borrowed from reversed, which must outlive the call. Arguments a, b, c stand in
  // it as c, b, a.
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  com::ComVariant returned;
  const HRESULT hr = object->Invoke(id, GUID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD,
                                    &parameters, &returned, nullptr, nullptr);
  if (SUCCEEDED(hr)) result = std::move(returned);
  return hr;
}
