/*
 * Cuts a text into lines in place by moving an offset, without copying characters.
 */
#include "EngineLines.h"

#include <algorithm>

namespace corvane::engine {

bool TextLines::Next(std::string_view& line) {
  if (AtEnd()) return false;
  const std::size_t end = std::min(text_.find('\n', at_), text_.size());
  line = text_.substr(at_, end - at_);
  if (line.ends_with('\r')) line.remove_suffix(1);
  // Without a final LF this lands one past the size, which AtEnd still accepts.
  at_ = end + 1;
  ++read_;
  return true;
}

std::string_view TextLines::Peek() const {
  TextLines ahead = *this;
  std::string_view line;
  ahead.Next(line);
  return line;
}

}  // namespace corvane::engine
