/*
 * Formats, orders and hashes GUIDs, so that they can be printed and used as keys in ordered and
 * hashed containers.
 */
#include "com/guid.h"

#include <cstdio>
#include <cstring>

namespace com {

std::string toString(const GUID& guid) {
  // 32 hex digits, 4 dashes, 2 braces and the final zero make 39.
  char text[39];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                guid.Data4[6], guid.Data4[7]);
  return text;
}

bool GuidLess::operator()(const GUID& a, const GUID& b) const {
  if (a.Data1 != b.Data1) return a.Data1 < b.Data1;
  if (a.Data2 != b.Data2) return a.Data2 < b.Data2;
  if (a.Data3 != b.Data3) return a.Data3 < b.Data3;
  return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
}

}  // namespace com

std::size_t std::hash<GUID>::operator()(const GUID& guid) const noexcept {
  uint64_t words[2];
  static_assert(sizeof words == sizeof guid);
  // memcpy reads the bytes as two words without breaking alignment or aliasing rules.
  std::memcpy(words, &guid, sizeof words);
  // The multiplication makes the result depend on which half holds which value.
  return std::hash<uint64_t>{}(words[0] * 0x9E3779B97F4A7C15ull ^ words[1]);
}
