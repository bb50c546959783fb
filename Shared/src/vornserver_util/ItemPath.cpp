/*
 * Extends a key path at either end, ignoring empty words.
 */
#include "vornserver_util/ItemPath.h"

#include "data_util/KeyPaths.h"

ItemPath& ItemPath::AddFront(std::string_view word) {
  if (word.empty()) return *this;
  // An empty path becomes the word alone, without a join.
  text_ = text_.empty() ? CStdString(word) : JoinKeyPath(word, text_);
  return *this;
}

ItemPath& ItemPath::Append(std::string_view word) {
  if (!word.empty()) text_ = JoinKeyPath(text_, word);
  return *this;
}
