#pragma once

#include <string>
#include <string_view>

namespace vesk {

// The text with its ASCII letters in lower case. What the user's locale
// makes of other bytes must not decide which line or name is found.
inline std::string AsciiLowerCase(std::string_view text) {
  std::string lower(text);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return lower;
}

}  // namespace vesk
