#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace com {

// One UTF-8 character at the start of `text`: its code point and its length in
// bytes. Anything but a whole, shortest-form character of a Unicode scalar
// value (a stray or missing continuation byte, an overlong form, a surrogate,
// a value past U+10FFFF, an empty text) gives length 0; the caller decides
// what to do with the byte.
struct Utf8Char {
  char32_t codePoint = 0;
  std::size_t length = 0;
};

Utf8Char decodeUtf8(std::string_view text);
// Bytes that the character starting with `lead` claims (1 to 4), 0 when
// `lead` cannot start a character.
std::size_t utf8SequenceLength(unsigned char lead);
// Appends the encoding of a Unicode scalar value.
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace com
