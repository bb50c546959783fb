#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace brevic {

// The pieces of the container's binary streams: little-endian numbers and
// counted strings (a 32-bit byte count, then UTF-16LE text with its
// terminating zero; a count of 0 is a null string).

class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  // An unsigned number of `size` bytes (at most 8); false at the end.
  bool read(uint64_t& value, std::size_t size);
  // False when the string does not fit the bytes left or is malformed; `null`
  // tells a null string from an empty one.
  bool readString(std::u16string& text, bool& null);
  // A VT_I4 variant: its type word 3 and four bytes; false for another type.
  bool readI4Variant(uint32_t& value);
  std::size_t remaining() const { return bytes_.size() - position_; }

private:
  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
};

void writeNumber(std::vector<uint8_t>& out, uint64_t value, std::size_t size);
void writeString(std::vector<uint8_t>& out, std::u16string_view text);
void writeNullString(std::vector<uint8_t>& out);
void writeI4Variant(std::vector<uint8_t>& out, uint32_t value);

}  // namespace brevic
