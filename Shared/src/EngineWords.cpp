#include "shared/EngineWords.h"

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

}  // namespace

std::vector<Word> SplitWords(std::string_view line) {
  std::vector<Word> words;
  // Room for a record's usual fields at once, not grown word by word.
  words.reserve(8);
  forEachWord(line, [&words](const Word& word) { words.push_back(word); });
  return words;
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

bool ReadNumber(std::string_view word, double& value) { return IsNumber(word, &value); }
