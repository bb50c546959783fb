/*
 * Converts text between UTF-8 and Windows-1252 by way of UTF-16 units, and decides which of the
 * two encodings a file's bytes hold. One table covers the block where the encodings disagree:
 * ByteOf searches it to find a byte, Windows1252ToUtf8 indexes it to find a character.
 * FileTextToUtf8 keeps bytes that pass IsWellFormedUtf8 and converts the others from Windows-1252.
 */
#include "vesk/model/file_format/TextEncoding.h"

#include <array>

#include "com/bstr.h"

namespace vesk {
namespace {

// Characters of the bytes 0x80-0x9F; the unassigned ones keep their number.
constexpr std::array<char16_t, 32> upperControlBlock = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> ByteOf(char16_t c) {
  // ASCII and 0xA0-0xFF have the same number in both encodings, so the value itself is the byte.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  // The position in the table gives the byte: U+2122 stands at index 25, so it becomes 0x99.
  for (std::size_t i = 0; i < upperControlBlock.size(); ++i)
    if (upperControlBlock[i] == c) return static_cast<char>(0x80 + i);
  return std::nullopt;
}

// Each UTF-16 unit through `byteOf`; a character that has no byte ends the
// conversion (a nullopt result) unless `replacement` stands in for it.
std::optional<std::string> Encode(std::string_view utf8, std::optional<char> replacement) {
  std::string out;
  for (const char16_t unit : com::toUtf16(utf8)) {
    const bool lowSurrogate = unit >= 0xDC00 && unit <= 0xDFFF;
    if (lowSurrogate) continue;  // its high half already stood for the character
    // A character above U+FFFF arrives as two units. Its high half finds no byte here, so it gives
    // one replacement, not two, or ends the conversion.
    std::optional<char> byte = ByteOf(unit);
    if (!byte) byte = replacement;
    if (!byte) return std::nullopt;
    out += *byte;
  }
  return out;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view utf8) {
  return Encode(utf8, std::nullopt);
}

// With a replacement set, Encode has no path to nullopt, so the result is dereferenced directly.
std::string Utf8ToWindows1252Lossy(std::string_view utf8) { return *Encode(utf8, '?'); }

std::string Windows1252ToUtf8(std::string_view bytes) {
  std::u16string units;
  units.reserve(bytes.size());
  for (const char b : bytes) {
    // Plain char may be signed; without the cast a byte such as 0x80 would be negative and miss
    // the range test.
    const auto byte = static_cast<unsigned char>(b);
    units += (byte >= 0x80 && byte < 0xA0) ? upperControlBlock[byte - 0x80] : char16_t{byte};
  }
  return com::toUtf8(units);
}

bool IsWellFormedUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    char32_t code = 0;
    char32_t smallest = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only codes past
    // U+10FFFF, so both are refused.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, code = lead & 0x1F, smallest = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, code = lead & 0x0F, smallest = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, code = lead & 0x07, smallest = 0x10000;
    else return false;
    if (bytes.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms and surrogates: E0 80 80 decodes to 0, below the 0x800 a three-byte
    // form must reach.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

// Empty and pure ASCII input pass the check and come back unchanged.
std::string FileTextToUtf8(std::string_view bytes) {
  return IsWellFormedUtf8(bytes) ? std::string(bytes) : Windows1252ToUtf8(bytes);
}

std::string_view CutToCharacters(std::string_view utf8, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const bool continuation = (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80;
    // The cut falls on the first byte of the character after the last one kept, so no sequence is
    // split. For "é1" and a count of 1 it stops at index 2 and keeps both bytes of "é".
    if (!continuation && characters++ == count) return utf8.substr(0, i);
  }
  return utf8;
}

}  // namespace vesk
