/*
 * Stores C++ values in a VARIANT and copies and converts them with the Automation functions.
 * Constructors start from an initialised variant and then set the tag with its matching union
 * member, because copies, conversions and clears go by the tag. Copying and as() throw on failure,
 * while changeType() returns the HRESULT.
 */
#include "com/com_variant.h"

#include <new>

#include "com/dispatch.h"
#include "com/error.h"

namespace com {
namespace {

void throwIfFailed(HRESULT hr) {
  if (hr == E_OUTOFMEMORY) throw std::bad_alloc();
  check(hr);
}

BSTR checkedText(BSTR text) {
  if (!text) throw std::bad_alloc();
  return text;
}

}  // namespace

ComVariant::ComVariant(const VARIANT& other) {
  // VariantCopy clears its destination first, so the tag must be valid before the call.
  VariantInit(this);
  throwIfFailed(VariantCopy(this, &other));
}

ComVariant::ComVariant(int32_t value) : ComVariant() { vt = VT_I4, lVal = value; }
ComVariant::ComVariant(int16_t value) : ComVariant() { vt = VT_I2, iVal = value; }
ComVariant::ComVariant(uint8_t value) : ComVariant() { vt = VT_UI1, bVal = value; }
ComVariant::ComVariant(int64_t value) : ComVariant() { vt = VT_I8, llVal = value; }
ComVariant::ComVariant(double value) : ComVariant() { vt = VT_R8, dblVal = value; }
ComVariant::ComVariant(float value) : ComVariant() { vt = VT_R4, fltVal = value; }
ComVariant::ComVariant(bool value) : ComVariant() {
  vt = VT_BOOL, boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
}

ComVariant::ComVariant(std::string_view utf8) : ComVariant() {
  // Allocate before setting the tag. The delegated constructor has already finished, so a throw
  // here runs the destructor, which then finds the variant as ComVariant() left it.
  bstrVal = checkedText(allocBstr(utf8));
  vt = VT_BSTR;
}

ComVariant::ComVariant(std::u16string_view utf16) : ComVariant() {
  bstrVal = checkedText(allocBstr(utf16));
  vt = VT_BSTR;
}

ComVariant::ComVariant(const char16_t* text) : ComVariant() {
  bstrVal = text ? checkedText(SysAllocString(text)) : nullptr;
  vt = VT_BSTR;
}

ComVariant::ComVariant(IUnknown* object) : ComVariant() {
  vt = VT_UNKNOWN, punkVal = object;
  // The variant holds a reference of its own, which VariantClear gives back.
  if (object) object->AddRef();
}

ComVariant::ComVariant(IDispatch* object) : ComVariant() {
  vt = VT_DISPATCH, pdispVal = object;
  if (object) object->AddRef();
}

ComVariant& ComVariant::operator=(const ComVariant& other) {
  if (this != &other) throwIfFailed(VariantCopy(this, &other));
  return *this;
}

ComVariant ComVariant::fromDate(DATE value) {
  ComVariant result;
  result.vt = VT_DATE, result.date = value;
  return result;
}

ComVariant ComVariant::fromCurrency(int64_t scaledBy10000) {
  ComVariant result;
  // CY counts ten-thousandths: 125000 stands for 12.5.
  result.vt = VT_CY, result.cyVal.int64 = scaledBy10000;
  return result;
}

ComVariant ComVariant::error(SCODE code) {
  ComVariant result;
  result.vt = VT_ERROR, result.scode = code;
  return result;
}

ComVariant ComVariant::missing() { return error(DISP_E_PARAMNOTFOUND); }

ComVariant ComVariant::null() {
  ComVariant result;
  result.vt = VT_NULL;
  return result;
}

VARIANT* ComVariant::put() {
  // Frees the old content, which a callee writing through the pointer would otherwise overwrite
  // and leak.
  VariantClear(this);
  return this;
}

HRESULT ComVariant::changeType(VARTYPE type, uint16_t flags) {
  return VariantChangeType(this, this, flags, type);
}

ComVariant ComVariant::as(VARTYPE type, uint16_t flags) const {
  ComVariant result;
  throwIfFailed(VariantChangeType(&result, this, flags, type));
  return result;
}

std::string ComVariant::toString() const {
  if (vt == VT_BSTR) return toUtf8(bstrVal);
  // The converted temporary lives until the end of the full expression, so its text is still there
  // while toUtf8 reads it.
  return toUtf8(as(VT_BSTR).bstrVal);
}

int32_t ComVariant::toInt32() const { return as(VT_I4).lVal; }

double ComVariant::toDouble() const { return as(VT_R8).dblVal; }

}  // namespace com
