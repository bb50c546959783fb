#pragma once

#include <cstdint>
#include <cstring>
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
  ComVariant() { reset(*this); }
  ComVariant(const VARIANT& other);
  ComVariant(const ComVariant& other) : ComVariant(static_cast<const VARIANT&>(other)) {}
  ComVariant(ComVariant&& other) noexcept : VARIANT(other) { reset(other); }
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
  ComVariant& operator=(ComVariant&& other) noexcept {
    if (this != &other) {
      if (ownsResource()) VariantClear(this);
      static_cast<VARIANT&>(*this) = other;
      reset(other);
    }
    return *this;
  }
  ~ComVariant() {
    if (ownsResource()) VariantClear(this);
  }

  static ComVariant fromDate(DATE value);
  static ComVariant fromCurrency(int64_t scaledBy10000);
  static ComVariant error(SCODE code);
  // VT_ERROR with DISP_E_PARAMNOTFOUND: an argument that was not given.
  static ComVariant missing();
  static ComVariant null();
  // Takes over what `value` owns; `value` is left VT_EMPTY.
  static ComVariant attach(VARIANT& value) {
    ComVariant result;
    static_cast<VARIANT&>(result) = value;
    reset(value);
    return result;
  }

  void clear() { VariantClear(this); }
  // Clears and gives the variant for an [out] VARIANT* parameter.
  VARIANT* put();
  // Hands over what this variant owns; this variant is left VT_EMPTY.
  VARIANT detach() {
    VARIANT result = *this;
    reset(*this);
    return result;
  }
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

private:
  // Moves and clears are everywhere a record is read or written: they stay
  // inline, and leave out the clear where there is nothing to free (numbers,
  // a value moved away), which is all that VariantClear would do there.
  bool ownsResource() const {
    return vt == VT_BSTR || vt == VT_UNKNOWN || vt == VT_DISPATCH || (vt & VT_ARRAY) != 0;
  }
  // What VariantInit leaves.
  static void reset(VARIANT& value) noexcept {
    std::memset(static_cast<void*>(&value), 0, sizeof value);
    value.vt = VT_EMPTY;
  }
};

// Arrays of ComVariant are passed where arrays of VARIANT are expected.
static_assert(sizeof(ComVariant) == sizeof(VARIANT));

}  // namespace com
