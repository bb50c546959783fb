/*
 * Length-prefixed UTF-16 strings and their conversion to and from UTF-8. The strings made here
 * come from allocate, which puts a 32-bit byte count before the text and a zero unit after it; the
 * length and free functions step back to that count through headerOf. The conversions replace
 * malformed input with U+FFFD instead of failing, while the functions that allocate a BSTR report
 * lack of memory or an excessive length as null or false.
 */
#include "com/bstr.h"

#include <cstdlib>
#include <cstring>
#include <limits>

#include "com/utf8.h"

namespace {

// Units the header and the terminating zero take beside the text.
constexpr std::size_t headerBytes = sizeof(uint32_t);

// The count's address is also the one malloc returned, so `text` must be the non-null start of a
// BSTR, never a pointer into its middle.
uint32_t* headerOf(BSTR text) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - headerBytes);
}

BSTR allocate(uint32_t length) {
  // Keeps the whole block within 32 bits: the largest length let through is 2147483644, which
  // needs 4 + 2147483645 * 2 = 4294967294 bytes. The byte count stored below therefore cannot
  // overflow.
  if (length > (std::numeric_limits<uint32_t>::max() - headerBytes) / sizeof(OLECHAR) - 1)
    return nullptr;
  const std::size_t bytes = headerBytes + (std::size_t{length} + 1) * sizeof(OLECHAR);
  auto* block = static_cast<uint32_t*>(std::malloc(bytes));
  if (!block) return nullptr;
  // The count is in bytes and leaves out the terminator: "abc" stores 6 in a block of 12 bytes.
  block[0] = length * static_cast<uint32_t>(sizeof(OLECHAR));
  auto* text = reinterpret_cast<BSTR>(block + 1);
  text[length] = 0;
  return text;
}

std::size_t unitsOf(LPCOLESTR text) {
  std::size_t length = 0;
  while (text[length]) ++length;
  return length;
}

}  // namespace

BSTR SysAllocString(LPCOLESTR text) {
  if (!text) return nullptr;
  const std::size_t length = unitsOf(text);
  // Without this check the cast below would cut the length and copy only part of the text.
  if (length > std::numeric_limits<uint32_t>::max()) return nullptr;
  return SysAllocStringLen(text, static_cast<uint32_t>(length));
}

BSTR SysAllocStringLen(LPCOLESTR text, uint32_t length) {
  BSTR result = allocate(length);
  if (!result) return nullptr;
  // The length alone decides how much is copied, so zeros inside the text survive. A null text
  // gives a zero-filled string of that length for the caller to fill.
  if (text)
    std::memcpy(result, text, std::size_t{length} * sizeof(OLECHAR));
  else
    std::memset(result, 0, std::size_t{length} * sizeof(OLECHAR));
  return result;
}

bool SysReAllocString(BSTR* target, LPCOLESTR text) {
  if (!target) return false;
  // Copied before the old string is freed, so `text` may point into *target, and a failed
  // allocation leaves *target as it was.
  BSTR copy = SysAllocString(text);
  // A null text is no failure: the old string is freed and *target becomes null.
  if (text && !copy) return false;
  SysFreeString(*target);
  *target = copy;
  return true;
}

bool SysReAllocStringLen(BSTR* target, LPCOLESTR text, uint32_t length) {
  if (!target) return false;
  BSTR copy = SysAllocStringLen(text, length);
  if (!copy) return false;
  SysFreeString(*target);
  *target = copy;
  return true;
}

void SysFreeString(BSTR text) {
  if (text) std::free(headerOf(text));
}

uint32_t SysStringLen(BSTR text) {
  // Null counts as length 0, like an empty string; a stored count of 6 gives 3 units.
  return text ? *headerOf(text) / static_cast<uint32_t>(sizeof(OLECHAR)) : 0;
}

uint32_t SysStringByteLen(BSTR text) { return text ? *headerOf(text) : 0; }

namespace com {
namespace {

constexpr char32_t replacement = 0xFFFD;

// Decodes one code point at `pos`, advancing it; malformed input gives U+FFFD
// for the bytes its lead byte claims, as far as they are continuation bytes
// (one byte for a byte that cannot lead).
char32_t decodeAt(std::string_view in, std::size_t& pos) {
  const Utf8Char c = decodeUtf8(in.substr(pos));
  if (c.length > 0) {
    pos += c.length;
    return c.codePoint;
  }
  // The lead byte is consumed whatever it is, so a caller's loop always advances. For E2 82 41 the
  // lead claims 3 bytes; 82 is skipped, 41 stops the loop, and the result is one U+FFFD followed
  // by "A".
  const std::size_t claimed = utf8SequenceLength(static_cast<unsigned char>(in[pos++]));
  for (std::size_t taken = 1;
       taken < claimed && pos < in.size() && (static_cast<unsigned char>(in[pos]) & 0xC0) == 0x80;
       ++taken)
    ++pos;
  return replacement;
}

bool isAscii(std::string_view utf8) {
  for (const char c : utf8)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

// Texts are ASCII nearly always (keys, names, numbers): runs of ASCII are
// copied unit by unit without decoding.
std::u16string toUtf16(std::string_view utf8) {
  // No text has more UTF-16 units than UTF-8 bytes.
  std::u16string out(utf8.size(), u'\0');
  std::size_t length = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[pos]);
    if (byte < 0x80) {
      out[length++] = byte;
      ++pos;
      continue;
    }
    const char32_t c = decodeAt(utf8, pos);
    // Beyond 16 bits a surrogate pair is needed: U+1F600 less 0x10000 is 0xF600, whose upper bits
    // give D83D and lower ten bits DE00.
    if (c >= 0x10000) {
      out[length++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[length++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
    } else {
      out[length++] = static_cast<char16_t>(c);
    }
  }
  out.resize(length);
  return out;
}

std::string toUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    const char16_t unit = utf16[i];
    if (unit < 0x80) {
      out.push_back(static_cast<char>(unit));
    } else if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
               utf16[i + 1] <= 0xDFFF) {
      // Joins the pair again: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra
      // increment skips the second half.
      appendUtf8(out, 0x10000 + ((char32_t{unit} - 0xD800) << 10) + (utf16[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      // A surrogate without its partner is no scalar value and so has no UTF-8 form.
      appendUtf8(out, replacement);
    } else {
      appendUtf8(out, unit);
    }
  }
  return out;
}

std::string toUtf8(BSTR text) { return toUtf8(view(text)); }

BSTR allocBstr(std::string_view utf8) {
  // ASCII bytes equal their UTF-16 units, so that case fills the block directly; other text goes
  // through a temporary string.
  if (!isAscii(utf8)) return allocBstr(std::u16string_view(toUtf16(utf8)));
  if (utf8.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  BSTR text = allocate(static_cast<uint32_t>(utf8.size()));
  if (!text) return nullptr;
  for (std::size_t i = 0; i < utf8.size(); ++i) text[i] = static_cast<unsigned char>(utf8[i]);
  return text;
}

BSTR allocBstr(std::u16string_view utf16) {
  if (utf16.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  return SysAllocStringLen(utf16.data(), static_cast<uint32_t>(utf16.size()));
}

// Borrows the text, so the view must not outlive the BSTR. It uses the stored length and keeps
// zeros inside the text.
std::u16string_view view(BSTR text) {
  return text ? std::u16string_view(text, SysStringLen(text)) : std::u16string_view();
}

int compare(BSTR a, BSTR b) {
  // Null sorts before every string, the empty one included, and two nulls are equal.
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  const int result = view(a).compare(view(b));
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool equalsIgnoreAsciiCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto fold = [](char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; };
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

}  // namespace com
