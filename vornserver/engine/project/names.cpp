/*
 * Copies a name into a fixed-width character field, or reports the problem and leaves the field as
 * it was.
 */
#include "project/names.h"

#include <cstring>
#include <string>

#include "feedback/Feedback.h"
#include "project/listing.h"

bool put_name(char* field, std::size_t width, std::string_view text, Feedback* feedback,
              const char* what) {
  std::string problem;
  if (text.find('\0') != std::string_view::npos)
    problem = format_text("%s: name holds a NUL byte", what);
  else if (text.size() + 1 > width)
    problem = format_text("%s: name does not fit in %zu bytes: %.*s", what, width - 1,
                          static_cast<int>(text.size()), text.data());
  if (!problem.empty()) {
    if (feedback) feedback->feedback(problem.c_str());
    return false;
  }
  std::memcpy(field, text.data(), text.size());
  // At least one byte is left to clear, which terminates the name; a 3-character text in a width
  // of 8 gets 5 zeros.
  std::memset(field + text.size(), 0, width - text.size());
  return true;
}
