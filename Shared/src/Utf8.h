#pragma once

#include <string>
#include <string_view>

namespace shared_detail {

// One UTF-8 character at the start of `text`: its code point and its length in
// bytes. A byte that does not start a well-formed character gives length 0.
struct Utf8Char {
  char32_t codePoint = 0;
  std::size_t length = 0;
};

Utf8Char decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, char32_t codePoint);

}  // namespace shared_detail
