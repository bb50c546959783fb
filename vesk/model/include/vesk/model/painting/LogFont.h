#pragma once

#include <cstdint>
#include <string>

namespace vesk {

// A stored font description, field for field as the document format keeps
// it. Stored fonts hold the negated point size in `height`; it becomes a
// height in logical units of a context only when drawn.
struct LogFont {
  std::int32_t height = 0;
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 0;  // 0 default, else 100 (thin) to 900 (black)
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strikeOut = 0;
  std::uint8_t charSet = 0;
  std::uint8_t outPrecision = 0;
  std::uint8_t clipPrecision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitchAndFamily = 0;
  std::string faceName;  // at most 31 characters are used

  bool operator==(const LogFont&) const = default;
};

}  // namespace vesk

namespace vesk {

class Archive;

// The stored form of a font: height, width, escapement, orientation, weight
// (5 ints), the eight style bytes (28 bytes in all), then the face name as
// counted text, of which at most 31 characters are kept.
void SerializeLogFont(Archive& ar, LogFont& font);
// The platform's fixed form of a font (60 bytes): the same 28 bytes, then
// the face name NUL-terminated in a 32-byte field.
void SerializeFixedLogFont(Archive& ar, LogFont& font);

}  // namespace vesk
