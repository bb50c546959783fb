// Directory streams of compound files as the container reads them: any bytes
// are read or refused, and keys that were read write out and read back alike.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "StorageDirectory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  brevic::StorageKeys keys;
  if (brevic::ParseDirectory(std::span<const uint8_t>(data, size), keys) != brevic::DirectoryRead::Read) return 0;
  brevic::StorageKeys reread;
  const auto bytes = brevic::DirectoryBytes(keys);
  if (brevic::ParseDirectory(bytes, reread) != brevic::DirectoryRead::Read || reread != keys) std::abort();
  return 0;
}
