/*
 * Makes the C and C.UTF-8 locales once, on first use, for the whole process, and switches the
 * calling thread to C and back.
 */
#include "CLocale.h"

namespace shared_detail {
locale_t cLocale() {
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return locale;
}

ScopedLocale::ScopedLocale() : previous_(uselocale(cLocale())) {}

ScopedLocale::~ScopedLocale() { uselocale(previous_); }

locale_t utf8CharacterLocale() {
  static const locale_t locale = newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t{});
  return locale;
}

}  // namespace shared_detail
