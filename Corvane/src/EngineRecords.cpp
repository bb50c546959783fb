/*
 * Keeps a record's fields in the order their keys were first put, with a linear search by key, and
 * limits name joining to three keys.
 */
#include "EngineRecords.h"

namespace corvane::engine {

void Record::Put(std::string_view key, Value value) {
  for (auto& [existing, stored] : fields) {
    if (existing == key) {
      stored = std::move(value);
      return;
    }
  }
  fields.emplace_back(std::string(key), std::move(value));
}

// A later Put that adds a field may move the vector's elements and leave this pointer dangling.
const Value* Record::Find(std::string_view key) const {
  for (const auto& [existing, stored] : fields)
    if (existing == key) return &stored;
  return nullptr;
}

bool JoinsName(std::string_view key, const std::vector<Word>& words, std::size_t i,
               std::size_t fieldCount) {
  return (key == "name" || key == "source" || key == "target") &&
         JoinsNameWords(words, i, fieldCount);
}

}  // namespace corvane::engine
