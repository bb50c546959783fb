/*
 * Represents 128-bit identifiers and turns their text form into values, at run time or during
 * compilation. parseGuid uses detail::hexDigit to collect sixteen bytes in text order and then
 * packs them into the GUID fields; guid() wraps it for literals such as the iid constants of
 * interfaces. IID and CLSID are aliases of the one struct, so the compiler does not notice when
 * one is passed for the other.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A 128-bit identifier of a class (CLSID) or an interface (IID).
struct GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  friend constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
      if (a.Data4[i] != b.Data4[i]) return false;
    return true;
  }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};
inline constexpr const IID& IID_NULL = GUID_NULL;
inline constexpr const CLSID& CLSID_NULL = GUID_NULL;

inline bool IsEqualGUID(REFGUID a, REFGUID b) { return a == b; }
inline bool IsEqualIID(REFIID a, REFIID b) { return a == b; }
inline bool IsEqualCLSID(REFCLSID a, REFCLSID b) { return a == b; }

namespace com {

namespace detail {
constexpr int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace detail

// Parses "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX", with or without braces;
// nothing for any other text.
constexpr std::optional<GUID> parseGuid(std::string_view text) {
  // Length 38 can only be the braced form, so both braces are required; a single brace gives 37
  // characters and fails the next length check.
  if (text.size() == 38) {
    if (text.front() != '{' || text.back() != '}') return std::nullopt;
    text = text.substr(1, 36);
  }
  if (text.size() != 36) return std::nullopt;
  uint8_t bytes[16] = {};
  std::size_t pos = 0;
  for (int byte = 0; byte < 16; ++byte) {
    // The 36 characters are 32 digits and 4 hyphens, so reading pos and pos + 1 stays inside the
    // text for all sixteen bytes.
    if (pos == 8 || pos == 13 || pos == 18 || pos == 23) {
      if (text[pos] != '-') return std::nullopt;
      ++pos;
    }
    const int high = detail::hexDigit(text[pos]);
    const int low = detail::hexDigit(text[pos + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[byte] = static_cast<uint8_t>(high * 16 + low);
    pos += 2;
  }
  GUID guid{};
  // Shifting puts the first text byte highest whatever the host's byte order: "B196B284" gives
  // Data1 0xB196B284.
  guid.Data1 = (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) |
               (uint32_t{bytes[2]} << 8) | bytes[3];
  guid.Data2 = static_cast<uint16_t>((bytes[4] << 8) | bytes[5]);
  guid.Data3 = static_cast<uint16_t>((bytes[6] << 8) | bytes[7]);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = bytes[8 + i];
  return guid;
}

// For identifiers written in code: a malformed text stops the compilation.
consteval GUID guid(std::string_view text) {
  const std::optional<GUID> parsed = parseGuid(text);
  // Reaching a throw makes the constant evaluation fail, so this is a compile error and is never
  // thrown at run time.
  if (!parsed) throw "malformed GUID text";
  return *parsed;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string toString(const GUID& guid);

// Orders identifiers for use as map keys (no meaning beyond that).
struct GuidLess {
  bool operator()(const GUID& a, const GUID& b) const;
};

}  // namespace com

// Lets unordered containers take GUID keys; identifiers equal under operator== must hash alike.
template <>
struct std::hash<GUID> {
  std::size_t operator()(const GUID& guid) const noexcept;
};
