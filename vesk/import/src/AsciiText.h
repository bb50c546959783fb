#pragma once

#include <string>
#include <string_view>

namespace vesk {

// The byte in lower case if it is an ASCII capital.
inline char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with its ASCII letters in lower case. What the user's locale
// makes of other bytes must not decide which line or name is found.
inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace vesk
