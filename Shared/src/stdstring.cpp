/*
 * Gives std::string the interface of a classic Windows string class over UTF-8 bytes. Positions
 * and lengths are ints counted in bytes, with -1 for "not found", and out-of-range arguments are
 * clamped instead of throwing. Text can also come from a resource id, which Load looks up in a
 * given module or in the process-wide default one. The Format methods all end in FormatV.
 */
#include "shared/stdstring.h"

#include <wctype.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "CLocale.h"
#include "com/bstr.h"
#include "com/utf8.h"

namespace {

using shared_detail::isCSpace;

// Not owned: the module passed to SetDefaultModule must outlive its use here.
const ResourceModule* defaultModule = nullptr;

// Resource ids travel in pointer arguments; no real text lives this low.
template <typename Char>
bool isResourceId(const Char* text) {
  return reinterpret_cast<std::uintptr_t>(text) <= 0xFFFF;
}

int resourceId(const void* text) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(text));
}

int position(std::string::size_type found) {
  return found == std::string::npos ? -1 : static_cast<int>(found);
}

}  // namespace

// Null gives an empty string, and so does an id for which Load finds no text.
CStdString::CStdString(const char* text) {
  if (text == nullptr) return;
  if (isResourceId(text)) {
    Load(resourceId(text));
    return;
  }
  assign(text);
}

CStdString::CStdString(const char16_t* text) {
  if (text == nullptr) return;
  if (isResourceId(text)) {
    Load(resourceId(text));
    return;
  }
  assign(com::toUtf8(std::u16string_view(text)));
}

// Unlike the constructors, assignment knows no resource ids: a non-null pointer must point to real
// text.
CStdString& CStdString::operator=(const char* text) {
  if (text == nullptr)
    clear();
  else
    assign(text);  // the standard assignment copies safely from its own buffer
  return *this;
}

CStdString& CStdString::operator=(const std::string& text) {
  std::string::operator=(text);
  return *this;
}

CStdString& CStdString::operator=(std::string&& text) {
  std::string::operator=(std::move(text));
  return *this;
}

CStdString& CStdString::operator=(std::string_view text) {
  assign(text);
  return *this;
}

CStdString& CStdString::operator=(char c) {
  assign(1, c);
  return *this;
}

// Grows the string with zeros but never shrinks it. After writing, call ReleaseBuffer: "AB" after
// GetBuffer(10) has length 10 until then.
char* CStdString::GetBuffer(int minLength) {
  if (minLength > GetLength()) resize(static_cast<size_type>(minLength), '\0');
  return data();
}

// A negative length cuts at the first zero byte; any other is capped at the current size, so the
// string cannot grow here.
void CStdString::ReleaseBuffer(int length) {
  if (length < 0)
    resize(std::strlen(c_str()));
  else
    resize(std::min(static_cast<size_type>(length), size()));
}

int CStdString::Compare(std::string_view text) const {
  const int result = std::string_view(*this).compare(text);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CStdString::Find(std::string_view text) const { return position(find(text)); }

int CStdString::Find(char c) const { return position(find(c)); }

int CStdString::ReverseFind(char c) const { return position(rfind(c)); }

int CStdString::FindOneOf(std::string_view set) const {
  return position(find_first_of(set));
}

CStdString CStdString::Left(int count) const {
  return substr(0, static_cast<size_type>(std::clamp(count, 0, GetLength())));
}

// A negative start counts as 0 and does not shorten the count: Mid(-2, 3) of "Settings" is "Set".
// Comparing the count with what is left avoids adding two ints that could overflow: Mid(4, 10) of
// "abcdef" takes min(10, 2) and gives "ef".
CStdString CStdString::Mid(int first, int count) const {
  first = std::max(first, 0);
  count = std::max(count, 0);
  if (first >= GetLength()) return {};
  count = std::min(count, GetLength() - first);
  return substr(static_cast<size_type>(first), static_cast<size_type>(count));
}

CStdString CStdString::Mid(int first) const { return Mid(first, GetLength() - std::max(first, 0)); }

CStdString CStdString::Right(int count) const {
  count = std::clamp(count, 0, GetLength());
  return substr(size() - static_cast<size_type>(count));
}

void CStdString::TrimLeft() {
  const auto first = std::find_if_not(begin(), end(), isCSpace);
  erase(begin(), first);
}

void CStdString::TrimRight() {
  const auto last = std::find_if_not(rbegin(), rend(), isCSpace);
  // base() of the reverse iterator is the position just after the last character kept; for a
  // string of nothing but spaces it is begin(), so everything goes.
  erase(last.base(), end());
}

// Builds a new string because an upper-case character may take a different number of bytes. ASCII
// is mapped without the locale; without a locale other characters stay as they are.
void CStdString::MakeUpper() {
  const locale_t characters = shared_detail::utf8CharacterLocale();
  std::string upper;
  upper.reserve(size());
  std::string_view rest(*this);
  while (!rest.empty()) {
    const com::Utf8Char c = com::decodeUtf8(rest);
    if (c.length == 0) {  // not UTF-8: keep the byte as it is
      upper += rest.front();
      rest.remove_prefix(1);
      continue;
    }
    char32_t mapped = c.codePoint;
    if (c.codePoint < 0x80)
      mapped = (c.codePoint >= 'a' && c.codePoint <= 'z') ? c.codePoint - 32 : c.codePoint;
    else if (characters != locale_t{})
      mapped = static_cast<char32_t>(towupper_l(static_cast<wint_t>(c.codePoint), characters));
    com::appendUtf8(upper, mapped);
    rest.remove_prefix(c.length);
  }
  assign(std::move(upper));
}

int CStdString::Replace(std::string_view from, std::string_view to) {
  // An empty search text would match at every position, without end.
  if (from.empty()) return 0;
  // Copies first: either text may point into this string.
  const std::string oldText(from), newText(to);
  int replaced = 0;
  // The search resumes after the inserted text, so a replacement that contains the search text
  // ends too: "a" to "aa" turns "aba" into "aabaa" and returns 2.
  for (size_type at = find(oldText); at != npos; at = find(oldText, at + newText.size())) {
    replace(at, oldText.size(), newText);
    ++replaced;
  }
  return replaced;
}

// The string changes only on success; empty text counts as not found.
bool CStdString::Load(int id, const ResourceModule* module) {
  if (module == nullptr) module = defaultModule;
  if (module == nullptr || module->loadString == nullptr) return false;
  const char* text = module->loadString(id);
  if (text == nullptr || *text == '\0') return false;
  assign(text);
  return true;
}

void CStdString::Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  FormatV(format, arguments);
  va_end(arguments);
}

void CStdString::Format(int id, ...) {
  CStdString format;
  if (!format.Load(id)) return;
  va_list arguments;
  va_start(arguments, id);
  FormatV(format.c_str(), arguments);
  va_end(arguments);
}

void CStdString::FormatV(const char* format, va_list arguments) {
  shared_detail::ScopedLocale cLocale;
  // The first pass only measures. It uses up its argument list, so it gets a copy and the original
  // is left for the second pass.
  va_list measure;
  va_copy(measure, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  if (length < 0) {  // an encoding error: nothing sensible to show
    clear();
    return;
  }
  std::string text(static_cast<size_type>(length), '\0');
  // The extra byte is the terminating zero, which falls on the string's own terminator. Writing to
  // a separate string lets the arguments point into this one.
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  assign(std::move(text));
}

void CStdString::SetDefaultModule(const ResourceModule* module) { defaultModule = module; }

const ResourceModule* CStdString::DefaultModule() { return defaultModule; }
