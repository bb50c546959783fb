#include "EngineRecords.h"

#include <algorithm>

#include "shared/util_text.h"

namespace corvane::engine {
namespace {

constexpr std::string_view kDelimiters = " \t\n\r";

}  // namespace

void Record::Put(std::string_view key, Value value) {
  for (auto& [existing, stored] : fields) {
    if (existing == key) {
      stored = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::string(key), std::move(value));
}

const Value* Record::Find(std::string_view key) const {
  for (const auto& [existing, stored] : fields)
    if (existing == key) return &stored;
  return nullptr;
}

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  std::size_t at = line.find_first_not_of(kDelimiters);
  while (at != std::string_view::npos) {
    const std::size_t end = std::min(line.find_first_of(kDelimiters, at), line.size());
    words.push_back({line.substr(at, end - at), at});
    at = line.find_first_not_of(kDelimiters, end);
  }
  return words;
}

bool IsAllDigits(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool JoinsName(std::string_view key, const std::vector<Word>& words, std::size_t i,
               std::size_t fieldCount) {
  if (key != "name" && key != "source" && key != "target") return false;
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

}  // namespace corvane::engine
