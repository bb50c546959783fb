#include "StorageDirectory.h"

#include "com/bstr.h"
#include "com/variant.h"

namespace brevic {
namespace {

// Fixed rather than the module's version, so that files outlive version bumps.
constexpr uint32_t kVersionHigh = 0x00010000;
constexpr uint32_t kVersionLow = 0x00000001;

class ByteReader {
public:
  explicit ByteReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool read(uint32_t& value, std::size_t size) {
    if (bytes_.size() - position_ < size) return false;
    value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= static_cast<uint32_t>(bytes_[position_ + i]) << (8 * i);
    position_ += size;
    return true;
  }
  bool readInteger(uint32_t& value) {
    uint32_t type = 0;
    return read(type, 2) && type == VT_I4 && read(value, 4);
  }
  // A counted UTF-16 string with its terminating zero; a count of 0 is null.
  bool readString(std::u16string& text) {
    uint32_t count = 0;
    if (!read(count, 4) || count % 2 != 0 || bytes_.size() - position_ < count) return false;
    text.clear();
    for (uint32_t i = 0; i < count / 2; ++i) {
      uint32_t unit = 0;
      read(unit, 2);
      text.push_back(static_cast<char16_t>(unit));
    }
    if (!text.empty() && text.back() == 0) text.pop_back();
    return true;
  }

private:
  std::span<const uint8_t> bytes_;
  std::size_t position_ = 0;
};

void write(std::vector<uint8_t>& out, uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void writeInteger(std::vector<uint8_t>& out, uint32_t value) {
  write(out, VT_I4, 2);
  write(out, value, 4);
}

}  // namespace

DirectoryRead ParseDirectory(std::span<const uint8_t> bytes, StorageKeys& keys) {
  ByteReader reader(bytes);
  uint32_t high = 0, low = 0, count = 0;
  if (!reader.readInteger(high) || !reader.readInteger(low)) return DirectoryRead::Malformed;
  if (high != kVersionHigh || low != kVersionLow) return DirectoryRead::OtherVersion;
  if (!reader.readInteger(count) || count > bytes.size()) return DirectoryRead::Malformed;
  StorageKeys read;
  std::u16string key;
  for (uint32_t i = 0; i < count; ++i) {
    if (!reader.readString(key)) return DirectoryRead::Malformed;
    read.insert(com::toUtf8(key));
  }
  keys = std::move(read);
  return DirectoryRead::Read;
}

std::vector<uint8_t> DirectoryBytes(const StorageKeys& keys) {
  std::vector<uint8_t> out;
  writeInteger(out, kVersionHigh);
  writeInteger(out, kVersionLow);
  writeInteger(out, static_cast<uint32_t>(keys.size()));
  for (const std::string& key : keys) {
    const std::u16string text = com::toUtf16(key);
    write(out, static_cast<uint32_t>((text.size() + 1) * 2), 4);
    for (const char16_t unit : text) write(out, unit, 2);
    write(out, 0, 2);
  }
  return out;
}

}  // namespace brevic
