#pragma once

// Filling the fixed-width, NUL-terminated name fields of the rows.

#include <cstddef>
#include <cstring>
#include <string_view>

class Feedback;

// Whether a fixed-width name field holds `name`.
inline bool named(const char* field, const char* name) { return std::strcmp(field, name) == 0; }

// Copies `text` into `field` of `width` bytes, always terminated. A text that
// does not fit (width - 1 bytes at most) or holds a NUL is refused: the field is
// left as it was, "<what>: name does not fit in <width - 1> bytes: <text>" (or
// "...: name holds a NUL byte") goes to `feedback` (when not null), and the
// result is false.
bool put_name(char* field, std::size_t width, std::string_view text, Feedback* feedback,
              const char* what);

template <std::size_t N>
bool put_name(char (&field)[N], std::string_view text, Feedback* feedback, const char* what) {
  return put_name(field, N, text, feedback, what);
}
