#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace corvane::engine {

// A value read from an engine text file: text, a number, or a 16-bit status.
using Value = std::variant<std::string, double, int16_t>;

// One record of an engine text file, as read, in file order.
struct Record {
  std::string type;  // the item type, or a type path "group|type"
  std::vector<std::pair<std::string, Value>> fields;
  std::vector<std::string> problems;

  void Put(std::string_view key, Value value);
  const Value* Find(std::string_view key) const;
};

// A word of a line and where it starts.
struct Word {
  std::string_view text;
  std::size_t at = 0;
};

// The words of `line`, separated by blanks, tabs, line feeds and carriage
// returns.
std::vector<Word> SplitWords(std::string_view line);

bool IsAllDigits(std::string_view word);
// Whether a name field takes the two words words[i] and words[i + 1] as one
// name: both all digits, one delimiter apart, and the line holds exactly one
// word more than its fields, so that two names side by side stay apart.
bool JoinsName(std::string_view key, const std::vector<Word>& words, std::size_t i,
               std::size_t fieldCount);
// The two words joined with "_".
std::string JoinedName(const std::vector<Word>& words, std::size_t i);

// The text of a number as the engine's files write it (C locale).
bool ReadNumber(std::string_view word, double& value);

}  // namespace corvane::engine
