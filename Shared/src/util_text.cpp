/*
 * Converts between text and numbers, trims and checks text, rounds, tracks extremes and matches
 * wildcards. Floating-point reading rests on leadingNumber, which does not depend on the user's
 * locale. StrToDouble and StrToInt first rule out missing values through IsValue and then take
 * whatever number the text begins with, while IsNumber demands that the whole text is one.
 * idCounter carries over from call to call.
 */
#include "shared/util_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <iostream>
#include <string>

#include "CLocale.h"

namespace {

using shared_detail::isCSpace;

int idCounter = 0;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isCSpace(text.back())) text.remove_suffix(1);
  while (!text.empty() && isCSpace(text.front())) text.remove_prefix(1);
  return text;
}

// The longest number at the start of `text` as the C library reads it in the
// C locale, and how many characters it took (0 when there is none).
struct LeadingNumber {
  double value = 0.0;
  std::size_t length = 0;
};

LeadingNumber leadingNumber(std::string_view text) {
  // A plain decimal number reads the same either way, correctly rounded, and
  // the quick way copies nothing; anything else (a sign, white space, an
  // infinity, a value out of range) goes to the C library.
  if (!text.empty() && text.front() != '+' && !isCSpace(text.front())) {
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a text used up completely is settled here. "1.5abc" goes on to strtod_l, which gives
    // 1.5 and a length of 3.
    if (error == std::errc() && end == text.data() + text.size()) return {value, text.size()};
  }
  const std::string terminated(text);
  char* end = nullptr;
  const double value = strtod_l(terminated.c_str(), &end, shared_detail::cLocale());
  return {value, static_cast<std::size_t>(end - terminated.c_str())};
}

}  // namespace

CStdString IntToStr(int value) { return CStdString(std::to_string(value)); }

// Only -1 draws from the counter, starting with "1"; NextId(7) gives "7" and leaves the counter
// alone.
CStdString NextId(int n) {
  if (n == -1) n = ++idCounter;
  return IntToStr(n);
}

CStdString Trim(std::string_view text) { return CStdString(trimmed(text)); }

// The view points into the caller's text and must not outlive it.
std::string_view TrimmedView(std::string_view text) { return trimmed(text); }

double LeadingDouble(std::string_view text) {
  return leadingNumber(text).value;
}

// Reads "-12ab" as -12 and text without leading digits as 0. The sign is taken off by hand because
// from_chars accepts none for an unsigned type.
long LeadingLong(std::string_view text) {
  text = trimmed(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  unsigned long magnitude = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
  if (end == text.data()) return 0;
  // Values out of range stick to the nearest limit. The magnitude of LONG_MIN also ends up here,
  // and gets its exact value.
  if (error == std::errc::result_out_of_range || magnitude > static_cast<unsigned long>(LONG_MAX))
    return negative ? LONG_MIN : LONG_MAX;
  return negative ? -static_cast<long>(magnitude) : static_cast<long>(magnitude);
}

// For non-empty text the value is stored even when the answer is false: "12 km" stores 12 and
// returns false.
bool IsNumber(std::string_view text, double* value) {
  if (text.empty()) return false;
  const std::string_view number = trimmed(text);
  const LeadingNumber leading = leadingNumber(number);
  if (value != nullptr) *value = leading.value;
  // Demanding a digit at the end rules out "5." and "inf", which the C library would accept.
  if (number.empty() || !isDigit(number.back())) return false;
  // Without this filter "0x10" would pass as a hexadecimal 16.
  if (!std::all_of(number.begin(), number.end(), [](char c) {
        return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+';
      }))
    return false;
  return leading.length == number.size();
}

bool StrToDoubleChecked(std::string_view text, double& value) {
  if (text.empty()) return false;
  double converted = 0.0;
  const bool whole = IsNumber(text, &converted);
  value = converted;
  return whole;
}

// The text is compared untrimmed but regardless of case, so the missing-value text with blanks
// around it still counts as a value.
bool IsValue(std::string_view text) {
  if (text.empty()) return false;
  const std::string_view missing = MISSING_VALUE_TEXT;
  return !std::equal(text.begin(), text.end(), missing.begin(), missing.end(),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) ==
                                                 std::toupper(static_cast<unsigned char>(b)); });
}

// The fallback is for missing values only. Other text without a number in it gives 0 and true.
bool StrToDouble(std::string_view text, double& value, double fallback) {
  value = fallback;
  if (!IsValue(text)) return false;
  value = LeadingDouble(text);
  return true;
}

bool StrToInt(std::string_view text, int& value, int fallback) {
  value = fallback;
  if (!IsValue(text)) return false;
  // Clamped before the cast: "3000000000" gives 2147483647.
  value = static_cast<int>(std::clamp<long>(LeadingLong(text), INT_MIN, INT_MAX));
  return true;
}

bool IsAllDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), isDigit);
}

// Rounds halves away from zero: 0.0625 becomes 62.5, then 63, then 0.063, and -0.0625 gives
// -0.063.
double RoundTo3(double x) {
  const double scaled = x * 1000.0;
  const double shifted = x > 0 ? scaled + 0.5 : (x < 0 ? scaled - 0.5 : scaled);
  // Beyond this range the cast to int would be undefined. The negated test also catches NaN, which
  // comes back unchanged.
  if (!(std::fabs(shifted) < 2147483648.0)) return x;
  return static_cast<double>(static_cast<int>(shifted)) / 1000.0;
}

// True means that m has changed. An equal value or a NaN leaves it alone.
bool KeepMin(double& m, double x) {
  if (!(x < m)) return false;
  m = x;
  return true;
}

bool KeepMax(double& m, double x) {
  if (!(x > m)) return false;
  m = x;
  return true;
}

// Case counts before the first star and is ignored after it. For "a*bc" and "abbc", the first try
// behind the star fails at the second "b"; the match then restarts one character later and
// succeeds.
bool WildcardMatch(std::string_view pattern, std::string_view text) {
  const auto lower = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
  std::size_t p = 0, t = 0;
  // Before the first star: exact characters.
  while (t < text.size() && (p >= pattern.size() || pattern[p] != '*')) {
    if (p >= pattern.size() || (pattern[p] != text[t] && pattern[p] != '?')) return false;
    ++p, ++t;
  }
  std::size_t restartPattern = p, restartText = t;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      // A star at the end takes all the remaining text.
      if (++p == pattern.size()) return true;
      restartPattern = p;
      restartText = t + 1;
    } else if (p < pattern.size() && (lower(pattern[p]) == lower(text[t]) || pattern[p] == '?')) {
      ++p, ++t;
    } else {
      // Back to the pattern right behind the latest star, which now swallows one more character.
      p = restartPattern;
      t = restartText++;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool HasWildcard(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

char ReadConsoleAnswer(char& second) {
  std::string line;
  std::getline(std::cin, line);
  // An empty line or the end of input gives NUL for both characters.
  second = line.size() > 1 ? line[1] : '\0';
  return line.empty() ? '\0' : line[0];
}
