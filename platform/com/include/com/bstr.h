#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Automation string: UTF-16 code units with a 32-bit byte length stored just
// before the first unit and a terminating zero unit after the last. A null BSTR
// and an allocated empty BSTR are different values; SysStringLen gives 0 for
// both. Every BSTR that SysAlloc* returns is freed with SysFreeString.
using OLECHAR = char16_t;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
using BSTR = OLECHAR*;

// A copy of a zero-terminated text; null for a null text or when memory is out.
BSTR SysAllocString(LPCOLESTR text);
// `length` units copied from `text`, or zero-filled when `text` is null; null
// when memory is out.
BSTR SysAllocStringLen(LPCOLESTR text, uint32_t length);
// Replaces *target by a copy of `text` (freeing the old one); false when memory
// is out, and *target is then unchanged.
bool SysReAllocString(BSTR* target, LPCOLESTR text);
bool SysReAllocStringLen(BSTR* target, LPCOLESTR text, uint32_t length);
// Frees a BSTR; null is allowed.
void SysFreeString(BSTR text);
// Number of code units (0 for null).
uint32_t SysStringLen(BSTR text);
// Number of bytes (0 for null).
uint32_t SysStringByteLen(BSTR text);

namespace com {

// UTF-8 <-> UTF-16. Malformed input (bad UTF-8 sequences, unpaired surrogates)
// becomes U+FFFD, so a conversion never fails.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);
// The text of a BSTR as UTF-8; empty for null.
std::string toUtf8(BSTR text);
// A new BSTR holding `utf8`; null when memory is out.
BSTR allocBstr(std::string_view utf8);
BSTR allocBstr(std::u16string_view utf16);
// The units of a BSTR as a view (empty for null).
std::u16string_view view(BSTR text);

// Ordinal comparison by unsigned 16-bit code unit: negative, zero or positive.
// A null BSTR sorts before every non-null one (also before the empty one);
// two nulls are equal.
int compare(BSTR a, BSTR b);

// Folds ASCII letters only, so the result never depends on the user's locale.
bool equalsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b);

}  // namespace com
