/*
 * Recognises and strips a one-character mark at the front of a text, and escapes text for XML; the
 * variant forms turn their value into text first and then use the text forms.
 */
#include "data_util/TextForms.h"

#include "com/bstr.h"
#include "data_util/VariantHelpers.h"

bool IsTableSeparator(std::string_view text, int kind) {
  if (text.empty()) return false;
  const char first = text.front();
  switch (kind) {
    case 1: return first == '%';
    case 2: return first == '^';
    case 3: return first == '%' || first == '^';
    // Every kind other than 1, 2 and 3 tests for '&'.
    default: return first == '&';
  }
}

namespace {

CStdString textOf(const VARIANT& value) {
  const BSTR text = value.vt == VT_BSTR ? value.bstrVal : value.pbstrVal ? *value.pbstrVal : nullptr;
  return CStdString(com::toUtf8(text));
}

}  // namespace

bool ValueHasSeparator(const VARIANT& value, int kind) {
  return IsStringVariant(value) && IsTableSeparator(textOf(value), kind);
}

CStdString StripSeparator(std::string_view text) {
  return CStdString(text.empty() ? text : text.substr(1));
}

CStdString ValueWithoutSeparator(const VARIANT& value) {
  return StripSeparator(VariantToString(value, ""));
}

// One pass over the input, so the '&' of an entity just written is not escaped again: "a<b"
// becomes "a&lt;b".
CStdString XmlEscape(std::string_view text) {
  CStdString escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}
