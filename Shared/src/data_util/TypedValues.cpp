/*
 * Converts values to the text form of an XML data type and back. The table kRows ties each VARIANT
 * type to a type name, and its row index is what the lookups return and TypedValueText expects.
 * TypedValueText writes a value and TypedValueOfText reads one, with matching special forms for
 * reals, Booleans, dates and byte arrays; other types go through the general variant conversion.
 * Text that does not fit its type raises a ComError.
 */
#include "data_util/TypedValues.h"

#include <array>
#include <charconv>
#include <cstdint>

#include "com/error.h"
#include "com/safearray.h"
#include "data_util/TypeMarks.h"

namespace {

struct DataTypeRow {
  VARTYPE type;
  std::string_view name;
};

// The order matters, because lookups return the first match: VT_NULL gives row 0, "struct", and
// "list" is reached only by name. Callers hold row numbers, so moving a row changes what those
// numbers mean.
constexpr std::array<DataTypeRow, 13> kRows{{
    {VT_NULL, "struct"},
    {VT_NULL, "list"},
    {VT_I4, "i4"},
    {VT_I2, "i2"},
    {VT_R8, "r8"},
    {VT_R4, "r4"},
    {VT_CY, "fixed.14.4"},
    {VT_BOOL, "Boolean"},
    {VT_DATE, "datetime"},
    {VT_BSTR, "string"},
    {VT_UI1, "ui1"},
    {VT_ARRAY | VT_UI1, "bin.hex"},
    {VT_UNKNOWN, ""},
}};

// Being noreturn, it can end a switch case without a break, as the Boolean case of
// TypedValueOfText does.
[[noreturn]] void refuse(HRESULT hr, std::string_view text, std::string_view typeName) {
  throw com::ComError(hr, GUID_NULL,
                      "'" + std::string(text) + "' is no value of type '" + std::string(typeName) + "'");
}

template <class Real>
std::string realText(Real value) {
  // to_chars writes the shortest text that reads back as the same number, whatever the locale, and
  // 64 characters are ample for that. 1e30 comes out as "1e+30" and leaves as "1E+30".
  std::array<char, 64> buffer{};
  const auto end = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value).ptr;
  std::string text(buffer.data(), end);
  for (char& c : text)
    if (c == 'e') c = 'E';
  return text;
}

template <class Real>
com::ComVariant realValue(std::string_view text, std::string_view typeName) {
  Real value{};
  const char* first = text.data();
  // from_chars does not accept a leading plus sign, so it is stepped over by hand.
  if (!text.empty() && text.front() == '+') ++first;
  const auto [end, error] = std::from_chars(first, text.data() + text.size(), value);
  if (error == std::errc::result_out_of_range) refuse(DISP_E_OVERFLOW, text, typeName);
  // The whole text has to be used up: "1.5x" stops at the 'x' and is refused. A number too large
  // for the type, such as "1e39" for r4, was already refused above as an overflow.
  if (error != std::errc() || end != text.data() + text.size() || first == end)
    refuse(DISP_E_TYPEMISMATCH, text, typeName);
  return com::ComVariant(value);
}

// Accepts arrays of one dimension only and writes two lower-case digits per byte, high half first:
// the byte 47 becomes "2f".
std::string hexText(const VARIANT& value) {
  SAFEARRAY* array = value.parray;
  if (array == nullptr || SafeArrayGetDim(array) != 1) com::throwComError(DISP_E_TYPEMISMATCH, GUID_NULL);
  const ULONG count = array->rgsabound[0].cElements;
  void* data = nullptr;
  com::check(SafeArrayAccessData(array, &data));
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(2 * count);
  for (ULONG i = 0; i < count; ++i) {
    const auto byte = static_cast<const uint8_t*>(data)[i];
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0xF];
  }
  SafeArrayUnaccessData(array);
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

com::ComVariant hexValue(std::string_view text, std::string_view typeName) {
  if (text.size() % 2 != 0) refuse(DISP_E_TYPEMISMATCH, text, typeName);
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(text.size() / 2));
  if (array == nullptr) throw std::bad_alloc();
  com::ComVariant value;
  // The variant owns the array from here on, so a bad digit further down can throw without leaking
  // it. An empty text gives an array of no bytes.
  value.vt = VT_ARRAY | VT_UI1;
  value.parray = array;
  auto* bytes = static_cast<uint8_t*>(array->pvData);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) refuse(DISP_E_TYPEMISMATCH, text, typeName);
    bytes[i / 2] = static_cast<uint8_t>(high << 4 | low);
  }
  return value;
}

com::ComVariant converted(std::string_view text, VARTYPE type, std::string_view typeName) {
  com::ComVariant value(text);
  const HRESULT hr = value.changeType(type);
  if (FAILED(hr)) refuse(hr, text, typeName);
  return value;
}

}  // namespace

int DataTypeIndex(VARTYPE type) {
  for (std::size_t row = 0; row < kRows.size(); ++row)
    if (kRows[row].type == type) return static_cast<int>(row);
  return -1;
}

int DataTypeIndexOfName(std::string_view name) {
  for (std::size_t row = 0; row < kRows.size(); ++row)
    if (kRows[row].name == name) return static_cast<int>(row);
  return -1;
}

// at() throws std::out_of_range for -1, so the result of a failed lookup has to be tested before
// it is passed on.
VARTYPE DataTypeOfRow(int row) { return kRows.at(static_cast<std::size_t>(row)).type; }

std::string_view DataTypeNameOfRow(int row) { return kRows.at(static_cast<std::size_t>(row)).name; }

std::string TypedValueText(const VARIANT& value, int row) {
  const VARTYPE type = DataTypeOfRow(row);
  switch (type) {
    case VT_NULL:
    case VT_UNKNOWN:
      return {};
    case VT_ARRAY | VT_UI1: {
      const com::ComVariant direct(value);
      if (direct.vt != type) com::throwComError(DISP_E_TYPEMISMATCH, GUID_NULL);
      return hexText(direct);
    }
    default:
      break;
  }
  const com::ComVariant typed = com::ComVariant(value).as(type);
  switch (type) {
    case VT_R8:
      return realText(typed.dblVal);
    case VT_R4:
      return realText(typed.fltVal);
    case VT_BOOL:
      return typed.boolVal == VARIANT_FALSE ? "0" : "1";
    case VT_DATE: {
      std::string text = typed.toString();
      // A text of ten characters is a date alone and gets midnight added first, so that the 'T'
      // has a place: "2024-05-01" becomes "2024-05-01T00:00:00".
      if (text.size() == 10) text += " 00:00:00";
      if (text.size() > 10) text[10] = 'T';
      return text;
    }
    default:
      return typed.toString();
  }
}

com::ComVariant TypedValueOfText(std::string_view text, std::string_view typeName) {
  const int row = DataTypeIndexOfName(typeName);
  if (row < 0)
    throw com::ComError(DISP_E_TYPEMISMATCH, GUID_NULL,
                        "The data type '" + std::string(typeName) + "' is not supported");
  switch (DataTypeOfRow(row)) {
    case VT_NULL:
      return com::ComVariant::null();
    case VT_UNKNOWN:
      return {};
    case VT_BSTR:
      return com::ComVariant(text);
    case VT_R8:
      return realValue<double>(text, typeName);
    case VT_R4:
      return realValue<float>(text, typeName);
    case VT_BOOL:
      // Accepts just the two forms that TypedValueText writes; "true" is refused.
      if (text == "1" || text == "0") return com::ComVariant(text == "1");
      refuse(DISP_E_TYPEMISMATCH, text, typeName);
    case VT_DATE: {
      std::string spaced(text);
      // Undoes the 'T' that TypedValueText puts between date and time, before the general
      // conversion.
      if (spaced.size() > 10 && spaced[10] == 'T') spaced[10] = ' ';
      return converted(spaced, VT_DATE, typeName);
    }
    case VT_ARRAY | VT_UI1:
      return hexValue(text, typeName);
    default:
      return converted(text, DataTypeOfRow(row), typeName);
  }
}

VARTYPE GetNodeDataType(IXMLDOMNode* node, int& row) {
  const CStdString declared = GetNodeAttributeText(ElementFromNode(node).get(), "dt:type");
  const std::string_view name = declared.empty() ? std::string_view("string") : std::string_view(declared);
  row = DataTypeIndexOfName(name);
  // "struct" and "list" also give VT_NULL, so only row, which is -1 for an unknown name, tells
  // them from an unsupported type.
  return row < 0 ? VARTYPE(VT_NULL) : DataTypeOfRow(row);
}
