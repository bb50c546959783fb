#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "com/bstr.h"
#include "com/variant.h"

namespace com {

// A VARIANT that clears itself. Copies are deep (VariantCopy). Constructors
// pick the type from the C++ type: int32_t VT_I4, int16_t VT_I2, uint8_t
// VT_UI1, int64_t VT_I8, double VT_R8, float VT_R4, bool VT_BOOL, text VT_BSTR,
// interfaces VT_UNKNOWN/VT_DISPATCH (AddRef'd). Failures throw ComError
// (std::bad_alloc when memory is out).
class ComVariant : public VARIANT {
public:
  ComVariant() { VariantInit(this); }
  ComVariant(const VARIANT& other);
  ComVariant(const ComVariant& other) : ComVariant(static_cast<const VARIANT&>(other)) {}
  ComVariant(ComVariant&& other) noexcept;
  ComVariant(int32_t value);
  ComVariant(int16_t value);
  ComVariant(uint8_t value);
  ComVariant(int64_t value);
  ComVariant(double value);
  ComVariant(float value);
  ComVariant(bool value);
  ComVariant(std::string_view utf8);
  ComVariant(const char* utf8) : ComVariant(std::string_view(utf8)) {}
  ComVariant(std::u16string_view utf16);
  ComVariant(const char16_t* text);  // a null text gives a null VT_BSTR
  ComVariant(IUnknown* object);
  ComVariant(IDispatch* object);
  ComVariant& operator=(const ComVariant& other);
  ComVariant& operator=(ComVariant&& other) noexcept;
  ~ComVariant() { VariantClear(this); }

  static ComVariant fromDate(DATE value);
  static ComVariant fromCurrency(int64_t scaledBy10000);
  static ComVariant error(SCODE code);
  // VT_ERROR with DISP_E_PARAMNOTFOUND: an argument that was not given.
  static ComVariant missing();
  static ComVariant null();
  // Takes over what `value` owns; `value` is left VT_EMPTY.
  static ComVariant attach(VARIANT& value);

  void clear() { VariantClear(this); }
  // Clears and gives the variant for an [out] VARIANT* parameter.
  VARIANT* put();
  // Hands over what this variant owns; this variant is left VT_EMPTY.
  VARIANT detach();
  // Converts in place (VariantChangeType); the HRESULT says whether it worked,
  // and on failure the value is unchanged.
  HRESULT changeType(VARTYPE vt, uint16_t flags = 0);
  // A converted copy; throws ComError when the conversion fails.
  ComVariant as(VARTYPE vt, uint16_t flags = 0) const;
  // Conversions that throw ComError when the value does not convert.
  std::string toString() const;
  int32_t toInt32() const;
  double toDouble() const;

  bool isEmpty() const { return vt == VT_EMPTY; }
  bool isMissing() const { return vt == VT_ERROR; }
};

// Arrays of ComVariant are passed where arrays of VARIANT are expected.
static_assert(sizeof(ComVariant) == sizeof(VARIANT));

}  // namespace com
