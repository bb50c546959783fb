// The one UTF-8 codec over outside bytes: valid UTF-8 survives the trip
// through UTF-16 unchanged, anything else becomes valid text, and upper-casing
// keeps every byte that is not a character.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "com/bstr.h"
#include "com/utf8.h"
#include "shared/stdstring.h"

namespace {

bool isValidUtf8(std::string_view text) {
  while (!text.empty()) {
    const com::Utf8Char c = com::decodeUtf8(text);
    if (c.length == 0) return false;
    text.remove_prefix(c.length);
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::string back = com::toUtf8(com::toUtf16(bytes));
  if (!isValidUtf8(back)) std::abort();
  if (isValidUtf8(bytes) && back != bytes) std::abort();

  const std::u16string units(reinterpret_cast<const char16_t*>(data), size / 2);
  if (!isValidUtf8(com::toUtf8(units))) std::abort();

  CStdString upper(bytes);
  upper.MakeUpper();
  if (isValidUtf8(bytes) != isValidUtf8(upper)) std::abort();
  return 0;
}
