/*
 * Formats text by the printf rules under the C locale, so that numbers keep a decimal point
 * whatever locale the program runs in. The scope object changes the locale of the calling thread
 * alone and restores it on return.
 */
#include "project/listing.h"

#include <clocale>
#include <cstdarg>
#include <locale.h>

namespace {

// Switches the calling thread to the C locale for one formatting call.
class c_locale_scope {
public:
  c_locale_scope() {
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
    previous_ = uselocale(c_locale);
  }
  ~c_locale_scope() { uselocale(previous_); }
  c_locale_scope(const c_locale_scope&) = delete;
  c_locale_scope& operator=(const c_locale_scope&) = delete;

private:
  locale_t previous_;
};

}  // namespace

void listing_printf(std::FILE* listing, const char* format, ...) {
  if (!listing) return;
  c_locale_scope scope;
  va_list args;
  va_start(args, format);
  std::vfprintf(listing, format, args);
  va_end(args);
}

std::string format_text(const char* format, ...) {
  c_locale_scope scope;
  va_list args;
  va_start(args, format);
  va_list measure;
  // The measuring vsnprintf uses up its argument list, so it works on a copy and args stays fresh
  // for the real formatting.
  va_copy(measure, args);
  const int length = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    std::vsnprintf(text.data(), text.size() + 1, format, args);
  }
  va_end(args);
  return text;
}
