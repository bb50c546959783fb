#pragma once

#include <string_view>

#include "shared/stdstring.h"

// A key path into a network record ("Triplet|A -> B|Distance"), built a word
// at a time. Words are joined by "|" as the key-path functions walk them; an
// empty word changes nothing, so a path never holds an empty step.
class ItemPath {
public:
  ItemPath() = default;
  explicit ItemPath(std::string_view word) { Append(word); }

  // word "|" path, or the word alone for an empty path.
  ItemPath& AddFront(std::string_view word);
  // path "|" word, or the word alone for an empty path.
  ItemPath& Append(std::string_view word);

  const CStdString& Text() const { return text_; }

private:
  CStdString text_;
};
