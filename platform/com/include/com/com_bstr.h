#pragma once

#include <string>
#include <string_view>

#include "com/bstr.h"

namespace com {

// Owns one BSTR (or none: a null string, which differs from the empty one).
// Conversions to BSTR lend the string for a call; detach() hands it over.
// Allocation failures throw std::bad_alloc.
class ComBSTR {
public:
  ComBSTR() = default;
  ComBSTR(std::string_view utf8);
  ComBSTR(const char* utf8) : ComBSTR(std::string_view(utf8)) {}
  ComBSTR(std::u16string_view utf16);
  // A copy of a zero-terminated text (a BSTR too); null stays null.
  ComBSTR(const char16_t* text);
  ComBSTR(const ComBSTR& other);
  ComBSTR(ComBSTR&& other) noexcept : text_(other.detach()) {}
  ComBSTR& operator=(const ComBSTR& other);
  ComBSTR& operator=(ComBSTR&& other) noexcept;
  ~ComBSTR() { SysFreeString(text_); }

  // Takes over a BSTR that the caller owned.
  static ComBSTR attach(BSTR text);

  BSTR get() const { return text_; }
  operator BSTR() const { return text_; }
  // Frees the string and gives the slot for an [out] BSTR* parameter.
  BSTR* put();
  BSTR detach();
  // A new BSTR with the same text, owned by the caller.
  BSTR copy() const;

  bool isNull() const { return text_ == nullptr; }
  uint32_t length() const { return SysStringLen(text_); }
  std::u16string_view view() const { return com::view(text_); }
  std::string str() const { return toUtf8(text_); }

  friend bool operator==(const ComBSTR& a, const ComBSTR& b) { return compare(a.text_, b.text_) == 0; }
  friend bool operator<(const ComBSTR& a, const ComBSTR& b) { return compare(a.text_, b.text_) < 0; }

private:
  BSTR text_ = nullptr;
};

}  // namespace com
