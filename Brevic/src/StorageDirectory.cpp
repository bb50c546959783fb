/*
 * Turns a set of storage keys into a byte stream and back. The stream holds two version words, the
 * number of keys and then the keys, and both directions go through the helpers of StreamForms.
 * Parsing collects into a local set, so the caller's keys change only after a complete read.
 */
#include "StorageDirectory.h"

#include "StreamForms.h"

#include "com/bstr.h"

namespace brevic {
namespace {

// Fixed rather than the module's version, so that files outlive version bumps.
constexpr uint32_t kVersionHigh = 0x00010000;
constexpr uint32_t kVersionLow = 0x00000001;

}  // namespace

DirectoryRead ParseDirectory(std::span<const uint8_t> bytes, StorageKeys& keys) {
  ByteReader reader(bytes);
  uint32_t high = 0, low = 0, count = 0;
  if (!reader.readI4Variant(high) || !reader.readI4Variant(low)) return DirectoryRead::Malformed;
  if (high != kVersionHigh || low != kVersionLow) return DirectoryRead::OtherVersion;
  // Each string takes at least the 4 bytes of its own count, so a number of keys above the
  // stream's size cannot be right.
  if (!reader.readI4Variant(count) || count > bytes.size()) return DirectoryRead::Malformed;
  StorageKeys read;
  std::u16string key;
  bool null = false;
  for (uint32_t i = 0; i < count; ++i) {
    if (!reader.readString(key, null)) return DirectoryRead::Malformed;
    // Duplicates collapse here, and a null string goes in as the empty key.
    read.insert(com::toUtf8(key));
  }
  keys = std::move(read);
  return DirectoryRead::Read;
}

std::vector<uint8_t> DirectoryBytes(const StorageKeys& keys) {
  std::vector<uint8_t> out;
  writeI4Variant(out, kVersionHigh);
  writeI4Variant(out, kVersionLow);
  writeI4Variant(out, static_cast<uint32_t>(keys.size()));
  for (const std::string& key : keys) writeString(out, com::toUtf16(key));
  return out;
}

}  // namespace brevic
