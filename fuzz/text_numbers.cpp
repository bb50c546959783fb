// The text and number parsers of the utilities over outside text: a number
// accepted must be one, and nothing may read past the text.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "shared/util_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  double value = 0.0;
  if (IsNumber(text, &value) && std::isnan(value) && !IsNumber(text)) std::abort();
  double checked = 0.0;
  if (StrToDoubleChecked(text, checked) != IsNumber(text)) std::abort();
  IsValue(text);
  int whole = 0;
  StrToInt(text, whole, -1);
  StrToDouble(text, value, 0.0);
  LeadingDouble(text);
  LeadingLong(text);
  IsAllDigits(text);
  if (Trim(text).size() > text.size()) std::abort();

  // Pattern and text split at the first NUL byte.
  const std::size_t split = std::min(text.find('\0'), text.size());
  const std::string_view pattern = text.substr(0, split);
  const std::string_view subject = text.substr(std::min(split + 1, text.size()));
  const bool matched = WildcardMatch(pattern, subject);
  if (!HasWildcard(pattern) && matched != (pattern == subject)) std::abort();
  return 0;
}
