/*
 * Turns text into a number VARIANT if IsNumber accepts it and into a string otherwise, and turns
 * VARIANTs back into text.
 */
#include "shared/util_variant.h"

#include "shared/util_text.h"

com::ComVariant VariantFromText(std::string_view text) {
  double number = 0.0;
  // " 12 " becomes the number 12, while "12 km" stays text.
  if (IsNumber(text, &number)) return com::ComVariant(number);
  return com::ComVariant(text);
}

CStdString VariantText(const VARIANT& value) {
  if (value.vt == VT_BSTR) return CStdString(com::toUtf8(value.bstrVal));
  return CStdString(com::ComVariant(value).toString());
}
