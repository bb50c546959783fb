#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "shared/EngineWords.h"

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

// The words of the engine's files, shared with the application's readers.
using ::JoinedName;
using ::ReadNumber;
using ::SplitWords;
using ::Word;

// Whether a name field (key "name", "source" or "target") takes the two
// words words[i] and words[i + 1] as one name (JoinsNameWords).
bool JoinsName(std::string_view key, const std::vector<Word>& words, std::size_t i,
               std::size_t fieldCount);

}  // namespace corvane::engine
