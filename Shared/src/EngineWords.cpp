#include "shared/EngineWords.h"

#include <algorithm>

#include "shared/util_text.h"

namespace {

constexpr std::string_view kDelimiters = " \t\n\r";

}  // namespace

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  // Room for a record's usual fields at once, not grown word by word.
  words.reserve(8);
  std::size_t at = line.find_first_not_of(kDelimiters);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(kDelimiters, at), line.size());
    words.push_back({line.substr(at, end - at), at});
    at = line.find_first_not_of(kDelimiters, end);
  }
  return words;
}

bool JoinsNameWords(const std::vector<Word>& words, std::size_t i, std::size_t fieldCount) {
  if (i + 1 >= words.size() || words.size() != fieldCount + 1) return false;
  const Word& first = words[i];
  const Word& second = words[i + 1];
  return IsAllDigits(first.text) && IsAllDigits(second.text) &&
         second.at == first.at + first.text.size() + 1;
}

std::string JoinedName(const std::vector<Word>& words, std::size_t i) {
  return std::string(words[i].text) + "_" + std::string(words[i + 1].text);
}

bool ReadNumber(std::string_view word, double& value) { return IsNumber(word, &value); }
