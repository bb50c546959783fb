/*
 * Decodes and encodes single UTF-8 sequences. The decoder takes the sequence length from the lead
 * byte, gathers the payload bits and then accepts only shortest-form scalar values, answering
 * every refusal with an empty result. The encoder works the other way round, choosing the byte
 * count from the size of the code point, and relies on its caller to pass a valid scalar value.
 */
#include "com/utf8.h"

namespace com {

std::size_t utf8SequenceLength(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 0;
}

Utf8Char decodeUtf8(std::string_view text) {
  if (text.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const std::size_t length = utf8SequenceLength(byte(0));
  if (length == 0 || text.size() < length) return {};
  if (length == 1) return {byte(0), 1};
  // Both tables are indexed by sequence length; slots 0 and 1 are fillers, since those lengths
  // have returned above.
  constexpr char32_t leadBits[] = {0, 0, 0x1F, 0x0F, 0x07};
  constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t codePoint = byte(0) & leadBits[length];
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return {};
    // E2 82 AC gathers 0x2, then 0x82, then 0x20AC.
    codePoint = (codePoint << 6) | (byte(i) & 0x3F);
  }
  // The bytes C0 AF gather 0x2F, which is below 0x80 and so is refused as overlong.
  if (codePoint < smallest[length] || codePoint > 0x10FFFF ||
      (codePoint >= 0xD800 && codePoint <= 0xDFFF))
    return {};
  return {codePoint, length};
}

void appendUtf8(std::string& out, char32_t codePoint) {
  if (codePoint < 0x80) {
    out += static_cast<char>(codePoint);
  } else if (codePoint < 0x800) {
    out += static_cast<char>(0xC0 | (codePoint >> 6));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    out += static_cast<char>(0xE0 | (codePoint >> 12));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (codePoint >> 18));
    out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (codePoint & 0x3F));
  }
}

}  // namespace com
