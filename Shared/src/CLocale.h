#pragma once

#include <locale.h>

namespace shared_detail {

// Makes the calling thread format and parse in the C locale for as long as the
// object lives, whatever locale the process set (a Qt program takes the user's).
class ScopedLocale {
public:
  ScopedLocale();
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  ~ScopedLocale();

private:
  locale_t previous_;
};

// The C locale, for the conversions that take one.
locale_t cLocale();

// Whether the character is white space in the C locale, whatever the
// process's locale.
inline bool isCSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The C.UTF-8 character classes, for case mapping whole characters; null when
// the system lacks that locale.
locale_t utf8CharacterLocale();

}  // namespace shared_detail
