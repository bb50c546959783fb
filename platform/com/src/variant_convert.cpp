// Conversion between variant types. Everything goes through one of four
// number kinds (signed, unsigned, real, currency) or through text, so each
// pair of types needs no code of its own.

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <limits>
#include <string>

#include "com/dispatch.h"
#include "com/variant.h"
#include "ole_date.h"
#include "variant_types.h"

namespace {

// Common form between reading a source variant and writing a target type. Only the field that
// belongs to `kind` has meaning; the others stay zero.
struct Number {
  enum Kind { Signed, Unsigned, Real, Currency } kind;
  int64_t whole = 0;    // Signed, and Currency scaled by 10,000
  uint64_t natural = 0;  // Unsigned
  double real = 0;     // Real
};

// An amount of 1.5 is held as 15000.
constexpr int64_t currencyScale = 10000;

Number signedNumber(int64_t value) { return {Number::Signed, value, 0, 0}; }
Number unsignedNumber(uint64_t value) { return {Number::Unsigned, 0, value, 0}; }
Number realNumber(double value) { return {Number::Real, 0, 0, value}; }

// VT_ERROR is left out on purpose of the arithmetic types: it converts neither to nor from a
// number.
bool isNumericType(VARTYPE vt) {
  switch (vt) {
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT:
    case VT_UINT: case VT_I8: case VT_UI8: case VT_R4: case VT_R8: case VT_CY: case VT_DATE:
    case VT_BOOL:
      return true;
    default:
      return false;
  }
}

// Every integer type up to 32 bits, signed or not, fits int64_t, so only VT_UI8 needs the unsigned
// kind. Callers must screen out non-numeric types first, since the default branch turns anything
// else into zero.
Number numberOf(const VARIANT& v) {
  switch (v.vt) {
    case VT_I1: return signedNumber(v.cVal);
    case VT_UI1: return signedNumber(v.bVal);
    case VT_I2: return signedNumber(v.iVal);
    case VT_UI2: return signedNumber(v.uiVal);
    case VT_I4: case VT_INT: return signedNumber(v.lVal);
    case VT_UI4: case VT_UINT: return signedNumber(v.ulVal);
    case VT_I8: return signedNumber(v.llVal);
    case VT_UI8: return unsignedNumber(v.ullVal);
    case VT_R4: return realNumber(v.fltVal);
    case VT_R8: return realNumber(v.dblVal);
    case VT_DATE: return realNumber(v.date);
    // Any nonzero stored value counts as true and yields -1, the numeric value of VARIANT_TRUE.
    case VT_BOOL: return signedNumber(v.boolVal ? -1 : 0);
    case VT_CY: return {Number::Currency, v.cyVal.int64, 0, 0};
    default: return signedNumber(0);  // VT_EMPTY
  }
}

double realOf(const Number& n) {
  switch (n.kind) {
    case Number::Signed: return static_cast<double>(n.whole);
    case Number::Unsigned: return static_cast<double>(n.natural);
    // The division happens in double, so 12345 becomes 1.2345 instead of being cut to 1.
    case Number::Currency: return static_cast<double>(n.whole) / currencyScale;
    default: return n.real;
  }
}

// Currency is tested on its scaled value, so 0.0001 is not zero. NaN is not zero either, because
// it compares unequal to everything.
bool isZero(const Number& n) {
  if (n.kind == Number::Unsigned) return n.natural == 0;
  return n.kind == Number::Real ? n.real == 0 : n.whole == 0;
}

// Integer division rounding half to even, as automation rounds.
int64_t divideRounded(int64_t value, int64_t divisor) {
  // Division truncates toward zero and the remainder takes the sign of `value`; `divisor` must be
  // positive. 25000 / 10000 gives 2 with 5000 left, a tie, and stays at the even 2; 35000 gives 3
  // and moves to 4; -15000 gives -1 and moves to -2.
  int64_t quotient = value / divisor;
  const int64_t remainder = value % divisor;
  const int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
  if (twice > divisor || (twice == divisor && (quotient & 1))) quotient += value < 0 ? -1 : 1;
  return quotient;
}

// The number as an integer in [low, high], rounding reals half to even.
HRESULT integerOf(const Number& n, int64_t low, uint64_t high, int64_t& asSigned,
                  uint64_t& asUnsigned) {
  // Sign and magnitude are kept apart so that one path covers everything from INT64_MIN to
  // UINT64_MAX, a span no single 64-bit type holds.
  bool negative = false;
  uint64_t magnitude = 0;
  switch (n.kind) {
    case Number::Unsigned: magnitude = n.natural; break;
    case Number::Signed:
    case Number::Currency: {
      const int64_t value = n.kind == Number::Signed ? n.whole : divideRounded(n.whole, currencyScale);
      negative = value < 0;
      // Negating in unsigned arithmetic also works for INT64_MIN, whose positive counterpart does
      // not fit int64_t.
      magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
      break;
    }
    case Number::Real: {
      // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
      const double rounded = std::nearbyint(n.real);
      // The bound is 2 to the power 64; casting a larger double to uint64_t would be undefined, so
      // the check has to precede the cast.
      if (!(std::fabs(rounded) < 18446744073709551616.0)) return DISP_E_OVERFLOW;  // also NaN
      negative = rounded < 0;
      magnitude = static_cast<uint64_t>(std::fabs(rounded));
      break;
    }
  }
  if (negative) {
    // For VT_I1 `low` is -128 and its magnitude 128, so -128 passes and -129 overflows. A `low` of
    // zero refuses every negative value.
    const uint64_t lowMagnitude = uint64_t{0} - static_cast<uint64_t>(low);
    if (low >= 0 || magnitude > lowMagnitude) return DISP_E_OVERFLOW;
    asSigned = static_cast<int64_t>(uint64_t{0} - magnitude);
    asUnsigned = 0;
  } else {
    if (magnitude > high) return DISP_E_OVERFLOW;
    // Magnitudes above INT64_MAX get this far only when `high` allows them, as it does for VT_UI8,
    // and that caller reads `asUnsigned` instead.
    asSigned = static_cast<int64_t>(magnitude);
    asUnsigned = magnitude;
  }
  return S_OK;
}

HRESULT currencyOf(const Number& n, int64_t& scaled) {
  // The largest whole amount that can be scaled without overflow, 922337203685477. Checking
  // against it before multiplying avoids signed overflow.
  constexpr int64_t limit = std::numeric_limits<int64_t>::max() / currencyScale;
  switch (n.kind) {
    case Number::Currency: scaled = n.whole; return S_OK;
    case Number::Signed:
      if (n.whole > limit || n.whole < -limit) return DISP_E_OVERFLOW;
      scaled = n.whole * currencyScale;
      return S_OK;
    case Number::Unsigned:
      if (n.natural > static_cast<uint64_t>(limit)) return DISP_E_OVERFLOW;
      scaled = static_cast<int64_t>(n.natural) * currencyScale;
      return S_OK;
    default: {
      // Rounds to the fourth decimal: 1.23456 scales to 12345.6 and is stored as 12346.
      const double value = std::nearbyint(n.real * currencyScale);
      // As a double the literal equals 2 to the power 63, the first value too large for the cast.
      // The negated comparison also refuses NaN.
      if (!(std::fabs(value) < 9.2233720368547758e18)) return DISP_E_OVERFLOW;
      scaled = static_cast<int64_t>(value);
      return S_OK;
    }
  }
}

HRESULT numberToType(const Number& n, VARTYPE vt, VARIANT& out) {
  int64_t s = 0;
  uint64_t u = 0;
  HRESULT hr = S_OK;
  // Stores its result in `hr` as well as returning it, so an overflow inside a case still reaches
  // the final return. Signed targets then read `s` and unsigned ones `u`.
  auto fitInteger = [&](int64_t low, uint64_t high) { return hr = integerOf(n, low, high, s, u); };
  // The type is set before the value is known to fit. The callers pass only numeric types, so a
  // failed `out` holds nothing that needs releasing.
  out.vt = vt;
  switch (vt) {
    case VT_I1: if (SUCCEEDED(fitInteger(INT8_MIN, INT8_MAX))) out.cVal = static_cast<int8_t>(s); break;
    case VT_UI1: if (SUCCEEDED(fitInteger(0, UINT8_MAX))) out.bVal = static_cast<uint8_t>(u); break;
    case VT_I2: if (SUCCEEDED(fitInteger(INT16_MIN, INT16_MAX))) out.iVal = static_cast<int16_t>(s); break;
    case VT_UI2: if (SUCCEEDED(fitInteger(0, UINT16_MAX))) out.uiVal = static_cast<uint16_t>(u); break;
    case VT_I4: case VT_INT:
      if (SUCCEEDED(fitInteger(INT32_MIN, INT32_MAX))) out.lVal = static_cast<int32_t>(s);
      break;
    case VT_UI4: case VT_UINT:
      if (SUCCEEDED(fitInteger(0, UINT32_MAX))) out.ulVal = static_cast<uint32_t>(u);
      break;
    case VT_I8: if (SUCCEEDED(fitInteger(INT64_MIN, INT64_MAX))) out.llVal = s; break;
    case VT_UI8: if (SUCCEEDED(fitInteger(0, UINT64_MAX))) out.ullVal = u; break;
    case VT_R8: out.dblVal = realOf(n); break;
    case VT_R4: {
      const double value = realOf(n);
      // Infinity and NaN carry over to float; only finite values that are too large, such as 1e39,
      // are refused.
      if (std::isfinite(value) && std::fabs(value) > FLT_MAX) return DISP_E_OVERFLOW;
      out.fltVal = static_cast<float>(value);
      break;
    }
    case VT_DATE: {
      const double value = realOf(n);
      // Written as a negated range test so that NaN fails it too.
      if (!(value >= com::detail::minDate && value <= com::detail::maxDate)) return DISP_E_OVERFLOW;
      out.date = value;
      break;
    }
    case VT_CY: hr = currencyOf(n, out.cyVal.int64); break;
    // No rounding takes place first, so 0.5 is true.
    case VT_BOOL: out.boolVal = isZero(n) ? VARIANT_FALSE : VARIANT_TRUE; break;
    default: return DISP_E_TYPEMISMATCH;
  }
  return hr;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result points into the caller's text, which has to outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// A number written in the C locale: optional sign, digits with an optional
// decimal point, optional exponent. Whole numbers stay exact.
bool parseNumber(std::string_view text, Number& n) {
  text = trimmed(text);
  std::string_view body = text;
  if (!body.empty() && (body.front() == '+' || body.front() == '-')) body.remove_prefix(1);
  // Refuses a second sign. Without this "+-5" would lose its plus below and be read as -5.
  if (body.empty() || body.front() == '+' || body.front() == '-') return false;
  // The character filter also keeps out words such as "inf" and "nan", which from_chars would
  // accept as doubles.
  for (char c : body)
    if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-'))
      return false;
  // from_chars takes a leading minus but no plus.
  if (text.front() == '+') text.remove_prefix(1);
  const char* end = text.data() + text.size();
  int64_t whole = 0;
  auto [wholeEnd, wholeError] = std::from_chars(text.data(), end, whole);
  // The whole text must be used up: "12.5" stops at the point with 12 and goes on to the attempt
  // as a double.
  if (wholeError == std::errc() && wholeEnd == end) {
    n = signedNumber(whole);
    return true;
  }
  // Catches whole numbers above INT64_MAX, such as 18446744073709551615, which a double could not
  // hold exactly.
  uint64_t natural = 0;
  auto [naturalEnd, naturalError] = std::from_chars(text.data(), end, natural);
  if (naturalError == std::errc() && naturalEnd == end) {
    n = unsignedNumber(natural);
    return true;
  }
  double real = 0;
  auto [realEnd, realError] = std::from_chars(text.data(), end, real);
  // Leftover characters mean malformed text, as in "1.2.3" or "1e". An out-of-range number still
  // has its end set past all its digits, so it passes on to the next check.
  if (realEnd != end) return false;
  if (realError == std::errc::result_out_of_range) {
    // A magnitude beyond double is out of every range (not a mismatch), one
    // below it is zero; strtod tells which, read in the C locale.
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
    // strtod_l needs a terminated string, which a view does not promise, hence the temporary copy.
    real = strtod_l(std::string(text).c_str(), nullptr, cLocale);
  } else if (realError != std::errc()) {
    return false;
  }
  n = realNumber(real);
  return true;
}

bool equalsAsciiCaseless(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

// Dates and the words true and false are recognised before the number parser sees the text, since
// it would refuse them. `out` is written only once the text has been understood.
HRESULT textToType(BSTR bstr, VARTYPE vt, VARIANT& out) {
  const std::string text = com::toUtf8(bstr);
  if (vt == VT_DATE) {
    const std::optional<DATE> date = com::detail::parseDate(trimmed(text));
    // Text that is no date is a mismatch at once; it is not tried again as a number.
    if (!date) return DISP_E_TYPEMISMATCH;
    out.vt = VT_DATE;
    out.date = *date;
    return S_OK;
  }
  // Other text falls through to the number parser, so "2" becomes true and "0" false.
  if (vt == VT_BOOL) {
    const std::string_view word = trimmed(text);
    if (equalsAsciiCaseless(word, "true") || equalsAsciiCaseless(word, "false")) {
      out.vt = VT_BOOL;
      out.boolVal = equalsAsciiCaseless(word, "true") ? VARIANT_TRUE : VARIANT_FALSE;
      return S_OK;
    }
  }
  Number n{};
  if (!parseNumber(text, n)) return DISP_E_TYPEMISMATCH;
  return numberToType(n, vt, out);
}

// -12500 gives magnitude 12500, whole part 1 and fraction 2500, which is written ".2500" and
// trimmed to "-1.25". The sign is added separately because in -0.5 the whole part is zero and
// could not carry it.
std::string currencyText(int64_t scaled) {
  const bool negative = scaled < 0;
  const uint64_t magnitude = negative ? uint64_t{0} - static_cast<uint64_t>(scaled)
                                      : static_cast<uint64_t>(scaled);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / currencyScale);
  uint64_t fraction = magnitude % currencyScale;
  // A nonzero fraction guarantees that the trimming loop meets a digit other than zero and stops
  // before the point.
  if (fraction) {
    char digits[8];
    // Padding to four digits keeps the place value: a fraction of 5 is ".0005".
    std::snprintf(digits, sizeof digits, ".%04u", static_cast<unsigned>(fraction));
    std::string_view tail(digits);
    while (tail.back() == '0') tail.remove_suffix(1);
    text += tail;
  }
  return text;
}

// Formats in the value's own type, with the fewest digits that read back to the same value. A
// float of 0.1 therefore gives "0.1"; widened to double first, it would show the digits of its
// rounding error.
template <class T>
std::string shortestText(T value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminator, so the end comes from `result.ptr`. The buffer has ample room
  // for the shortest form of a double.
  return std::string(buffer, result.ptr);
}

HRESULT valueToText(const VARIANT& v, uint16_t flags, std::string& text) {
  switch (v.vt) {
    case VT_EMPTY: text.clear(); return S_OK;
    case VT_R4: text = shortestText(v.fltVal); return S_OK;
    case VT_R8: text = shortestText(v.dblVal); return S_OK;
    case VT_CY: text = currencyText(v.cyVal.int64); return S_OK;
    case VT_DATE:
      // NaN and dates out of range are stopped before they reach formatDate.
      if (!(v.date >= com::detail::minDate && v.date <= com::detail::maxDate)) return DISP_E_OVERFLOW;
      text = com::detail::formatDate(v.date);
      return S_OK;
    case VT_BOOL:
      if (flags & VARIANT_ALPHABOOL)
        text = v.boolVal ? "True" : "False";
      else
        text = v.boolVal ? "-1" : "0";
      return S_OK;
    // numberOf keeps this type in `natural` and leaves `whole` at zero, so the default branch
    // would print 0.
    case VT_UI8: text = std::to_string(v.ullVal); return S_OK;
    default:
      if (!isNumericType(v.vt)) return DISP_E_TYPEMISMATCH;
      // Only integer types of the signed kind are left at this point, which is why reading `whole`
      // is enough.
      text = std::to_string(numberOf(v).whole);
      return S_OK;
  }
}

// Declared ahead because convertDefaultMember and convert call each other.
HRESULT convert(const VARIANT& value, uint16_t flags, VARTYPE vt, VARIANT& out);

// An object stands for its default member (DISPID 0) when a plain value is
// wanted.
HRESULT convertDefaultMember(IDispatch* object, uint16_t flags, VARTYPE vt, VARIANT& out) {
  if (!object || (flags & VARIANT_NOVALUEPROP)) return DISP_E_TYPEMISMATCH;
  // The member is read without arguments, so an object whose default member requires an index ends
  // in a type mismatch.
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  VARIANT member;
  VariantInit(&member);
  HRESULT hr = object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                              &none, &member, nullptr, nullptr);
  // VARIANT_NOVALUEPROP is added for the nested conversion so that a default member which is
  // itself an object is not followed further, which could go on without end. An error from that
  // conversion, such as an overflow, is passed on, while any failure of the call itself becomes a
  // mismatch.
  if (SUCCEEDED(hr))
    hr = convert(member, flags | VARIANT_NOVALUEPROP, vt, out);
  else
    hr = DISP_E_TYPEMISMATCH;
  VariantClear(&member);
  return hr;
}

// Expects `value` to be free of VT_BYREF and `out` to be initialised, as VariantChangeType
// arranges. The order of the tests matters: equal types are copied before arrays are refused, and
// objects are replaced by their default member before the target type is looked at.
HRESULT convert(const VARIANT& value, uint16_t flags, VARTYPE vt, VARIANT& out) {
  if (value.vt == vt) return VariantCopy(&out, &value);
  if ((value.vt | vt) & VT_ARRAY) return DISP_E_TYPEMISMATCH;
  // VT_UNKNOWN is excepted because there the object reference itself is wanted, not the value it
  // stands for.
  if (value.vt == VT_DISPATCH && vt != VT_UNKNOWN)
    return convertDefaultMember(value.pdispVal, flags, vt, out);
  switch (vt) {
    case VT_NULL:
      if (value.vt != VT_EMPTY) return DISP_E_TYPEMISMATCH;
      out.vt = VT_NULL;
      return S_OK;
    case VT_UNKNOWN:
      if (value.vt != VT_DISPATCH) return DISP_E_TYPEMISMATCH;
      out.vt = VT_UNKNOWN;
      out.punkVal = value.pdispVal;
      // Source and result are cleared independently, so the second pointer needs its own
      // reference.
      if (out.punkVal) out.punkVal->AddRef();
      return S_OK;
    case VT_DISPATCH: {
      if (value.vt != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
      IDispatch* dispatch = nullptr;
      // A successful QueryInterface has already added the reference that `out` takes over. A null
      // pointer skips the query and converts to a null object.
      if (value.punkVal &&
          FAILED(value.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch))))
        return DISP_E_TYPEMISMATCH;
      out.vt = VT_DISPATCH;
      out.pdispVal = dispatch;
      return S_OK;
    }
    case VT_BSTR: {
      std::string text;
      const HRESULT hr = valueToText(value, flags, text);
      if (FAILED(hr)) return hr;
      out.bstrVal = com::allocBstr(text);
      if (!out.bstrVal) return E_OUTOFMEMORY;
      // Set only after the allocation, so `out` stays empty when it fails.
      out.vt = VT_BSTR;
      return S_OK;
    }
    default:
      if (!isNumericType(vt)) return DISP_E_TYPEMISMATCH;
      if (value.vt == VT_BSTR) return textToType(value.bstrVal, vt, out);
      // Stops VT_NULL, VT_ERROR and VT_UNKNOWN, which numberOf would otherwise silently turn into
      // zero. VT_EMPTY passes and does count as zero.
      if (value.vt != VT_EMPTY && !isNumericType(value.vt)) return DISP_E_TYPEMISMATCH;
      return numberToType(numberOf(value), vt, out);
  }
}

}  // namespace

// Works on a private copy of the source and builds the result apart from `dest`. This allows
// `dest` and `src` to be the same variant, and a failed conversion leaves `dest` with its old
// value.
HRESULT VariantChangeType(VARIANT* dest, const VARIANT* src, uint16_t flags, VARTYPE vt) {
  if (!dest || !src) return E_INVALIDARG;
  if (vt & VT_BYREF || (vt != VT_EMPTY && !com::detail::isValidVariantType(vt)) ||
      !com::detail::isValidVariantType(src->vt))
    return DISP_E_BADVARTYPE;
  VARIANT value;
  VariantInit(&value);
  // Also resolves VT_BYREF, so convert sees only plain values.
  HRESULT hr = VariantCopyInd(&value, src);
  if (FAILED(hr)) return hr;
  VARIANT result;
  VariantInit(&result);
  // Converting to VT_EMPTY just leaves the initialised result as it is.
  if (vt != VT_EMPTY) hr = convert(value, flags, vt, result);
  VariantClear(&value);
  if (FAILED(hr)) {
    VariantClear(&result);
    return hr;
  }
  // From here on nothing can fail, so the old value may go; ownership of the result then moves to
  // `dest` by plain assignment.
  VariantClear(dest);
  *dest = result;
  return S_OK;
}
