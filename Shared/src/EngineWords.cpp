#include "shared/EngineWords.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "CLocale.h"
#include "shared/util_text.h"

namespace {

// The delimiters by byte: one load a character instead of a search of the
// delimiters' string for each.
constexpr std::array<bool, 256> delimiters = [] {
  std::array<bool, 256> table{};
  for (const unsigned char c : std::string_view(" \t\n\r")) table[c] = true;
  return table;
}();

bool isDelimiter(char c) { return delimiters[static_cast<unsigned char>(c)]; }

// Each word of the line in turn to `take`, in one pass.
template <class Take>
void forEachWord(std::string_view line, Take take) {
  const char* const begin = line.data();
  const char* const end = begin + line.size();
  const char* at = begin;
  for (;;) {
    while (at != end && isDelimiter(*at)) ++at;
    if (at == end) return;
    const char* const start = at;
    while (at != end && !isDelimiter(*at)) ++at;
    take(Word{std::string_view(start, static_cast<std::size_t>(at - start)),
              static_cast<std::size_t>(start - begin)});
  }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The powers of ten a double holds exactly.
constexpr std::array<double, 23> exactPowersOfTen = [] {
  std::array<double, 23> powers{};
  double power = 1.0;
  for (double& entry : powers) {
    entry = power;
    power *= 10.0;
  }
  return powers;
}();

// A plain decimal ("-12.345"), most numbers of the files, read without the
// general conversion: its digits as an integer below 2^53 divided by an exact
// power of ten is one correctly rounded operation, so the same double as any
// correct conversion of the text. False for any other form, which is left to
// the general reader.
bool readPlainDecimal(std::string_view word, double& value) {
  const char* at = word.data();
  const char* const end = at + word.size();
  const bool negative = at != end && *at == '-';
  if (negative) ++at;
  constexpr std::uint64_t exactLimit = std::uint64_t{1} << 53;
  std::uint64_t digits = 0;
  int digitCount = 0;
  int fractionDigits = 0;
  const char* const whole = at;
  for (; at != end && isDigit(*at); ++at, ++digitCount) digits = digits * 10 + static_cast<unsigned>(*at - '0');
  if (at == whole) return false;
  if (at != end) {
    if (*at != '.') return false;
    const char* const fraction = ++at;
    for (; at != end && isDigit(*at); ++at, ++digitCount) digits = digits * 10 + static_cast<unsigned>(*at - '0');
    fractionDigits = static_cast<int>(at - fraction);
    if (fractionDigits == 0 || at != end) return false;
  }
  // 19 digits cannot overflow 64 bits; the limit keeps the integer exact.
  if (digitCount > 19 || digits > exactLimit || fractionDigits >= static_cast<int>(exactPowersOfTen.size()))
    return false;
  const double magnitude = static_cast<double>(digits) / exactPowersOfTen[static_cast<std::size_t>(fractionDigits)];
  value = negative ? -magnitude : magnitude;
  return true;
}

bool equalsNoCase(std::string_view text, std::string_view lower) {
  return std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

// A word the C library reads as an infinity or not-a-number: "nan" may carry
// a sequence of letters, digits and underscores in parentheses ("NaN(123)",
// "nan()").
bool isNonFiniteWord(std::string_view word) {
  if (word.starts_with('+') || word.starts_with('-')) word.remove_prefix(1);
  if (word.size() >= 5 && equalsNoCase(word.substr(0, 4), "nan(") && word.ends_with(')')) {
    const std::string_view inside = word.substr(4, word.size() - 5);
    return std::all_of(inside.begin(), inside.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
  }
  return equalsNoCase(word, "nan") || equalsNoCase(word, "inf") || equalsNoCase(word, "infinity");
}

}  // namespace

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  // Room for a record's usual fields at once, not grown word by word.
  words.reserve(8);
  forEachWord(line, [&words](const Word& word) { words.push_back(word); });
  return words;
}

std::string_view LeadingWords(std::string_view line, std::size_t count) {
  std::size_t at = 0, end = 0;
  for (; count > 0; --count) {
    while (at < line.size() && isDelimiter(line[at])) ++at;
    if (at == line.size()) break;
    while (at < line.size() && !isDelimiter(line[at])) ++at;
    end = at;
  }
  return line.substr(0, end);
}

LineWords::LineWords(std::string_view line) {
  forEachWord(line, [this](const Word& word) {
    if (size_ < inlineWords) {
      inline_[size_] = word;
    } else {
      if (size_ == inlineWords) spilled_.assign(inline_.begin(), inline_.end());
      spilled_.push_back(word);
    }
    ++size_;
  });
}

bool JoinsNameWords(std::span<const Word> words, std::size_t i, std::size_t fieldCount) {
  if (i + 1 >= words.size() || words.size() != fieldCount + 1) return false;
  const Word& first = words[i];
  const Word& second = words[i + 1];
  return IsAllDigits(first.text) && IsAllDigits(second.text) &&
         second.at == first.at + first.text.size() + 1;
}

std::string JoinedName(std::span<const Word> words, std::size_t i) {
  return std::string(words[i].text) + "_" + std::string(words[i + 1].text);
}

NumberWord ReadNumberWord(std::string_view word, double& value) {
  double read = 0.0;
  if (readPlainDecimal(word, read) || IsNumber(word, &read)) {
    // IsNumber takes digits, points, signs and exponents only: what does not
    // come out finite was too large.
    if (!std::isfinite(read)) return NumberWord::OutOfRange;
    value = read;
    return NumberWord::Number;
  }
  return isNonFiniteWord(word) ? NumberWord::NotFinite : NumberWord::NoNumber;
}

bool ReadNumber(std::string_view word, double& value) { return ReadNumberWord(word, value) == NumberWord::Number; }

std::optional<double> CLibraryNumber(std::string_view word) {
  // strtod skips leading white space, which a word never holds.
  if (word.empty() || shared_detail::isCSpace(word.front())) return std::nullopt;
  const std::string terminated(word);
  char* end = nullptr;
  const double value = strtod_l(terminated.c_str(), &end, shared_detail::cLocale());
  if (end != terminated.c_str() + terminated.size()) return std::nullopt;
  return value;
}
