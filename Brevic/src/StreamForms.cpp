/*
 * Reads and writes little-endian numbers, strings led by a byte count and VT_I4 variants. The
 * composite reads go through read, which checks the bytes left and advances the position, while
 * the writers append to the vector they are given.
 */
#include "StreamForms.h"

#include "com/variant.h"

namespace brevic {

bool ByteReader::read(uint64_t& value, std::size_t size) {
  // A failed read moves nothing, but readI4Variant and readString may already have consumed their
  // first number when they fail.
  if (remaining() < size) return false;
  value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<uint64_t>(bytes_[position_ + i]) << (8 * i);
  position_ += size;
  return true;
}

bool ByteReader::readI4Variant(uint32_t& value) {
  uint64_t type = 0, number = 0;
  if (!read(type, 2) || type != VT_I4 || !read(number, 4)) return false;
  value = static_cast<uint32_t>(number);
  return true;
}

bool ByteReader::readString(std::u16string& text, bool& null) {
  uint64_t count = 0;
  // An odd count cannot hold whole UTF-16 units. With the full length checked here, the reads in
  // the loop below cannot fail.
  if (!read(count, 4) || count % 2 != 0 || remaining() < count) return false;
  null = count == 0;
  text.clear();
  for (uint64_t i = 0; i < count / 2; ++i) {
    uint64_t unit = 0;
    read(unit, 2);
    text.push_back(static_cast<char16_t>(unit));
  }
  if (!text.empty() && text.back() == 0) text.pop_back();
  return true;
}

void writeNumber(std::vector<uint8_t>& out, uint64_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void writeString(std::vector<uint8_t>& out, std::u16string_view text) {
  // The count is in bytes and includes the terminator: two characters give (2 + 1) * 2 = 6.
  writeNumber(out, (text.size() + 1) * 2, 4);
  for (const char16_t unit : text) writeNumber(out, unit, 2);
  writeNumber(out, 0, 2);
}

void writeNullString(std::vector<uint8_t>& out) { writeNumber(out, 0, 4); }

void writeI4Variant(std::vector<uint8_t>& out, uint32_t value) {
  writeNumber(out, VT_I4, 2);
  writeNumber(out, value, 4);
}

}  // namespace brevic
