/*
 * Keeps one BSTR under a single owner: copies allocate fresh text, moves and detach() hand the
 * pointer on, null means no text, and a failed allocation throws std::bad_alloc.
 */
#include "com/com_bstr.h"

#include <new>
#include <utility>

namespace com {
namespace {

BSTR checked(BSTR text) {
  if (!text) throw std::bad_alloc();
  return text;
}

}  // namespace

ComBSTR::ComBSTR(std::string_view utf8) : text_(checked(allocBstr(utf8))) {}

ComBSTR::ComBSTR(std::u16string_view utf16) : text_(checked(allocBstr(utf16))) {}

ComBSTR::ComBSTR(const char16_t* text) : text_(text ? checked(SysAllocString(text)) : nullptr) {}

ComBSTR::ComBSTR(const ComBSTR& other) : text_(other.copy()) {}

ComBSTR& ComBSTR::operator=(const ComBSTR& other) {
  if (this != &other) {
    // Copy first: if the allocation throws, the old text is still owned and intact.
    BSTR text = other.copy();
    SysFreeString(text_);
    text_ = text;
  }
  return *this;
}

ComBSTR& ComBSTR::operator=(ComBSTR&& other) noexcept {
  if (this != &other) {
    SysFreeString(text_);
    text_ = other.detach();
  }
  return *this;
}

ComBSTR ComBSTR::attach(BSTR text) {
  ComBSTR result;
  result.text_ = text;
  return result;
}

BSTR* ComBSTR::put() {
  SysFreeString(text_);
  text_ = nullptr;
  return &text_;
}

BSTR ComBSTR::detach() { return std::exchange(text_, nullptr); }

BSTR ComBSTR::copy() const {
  // Copies by stored length, so zero characters inside the text survive.
  return text_ ? checked(SysAllocStringLen(text_, SysStringLen(text_))) : nullptr;
}

}  // namespace com
