#include "data_util/BitmapFile.h"

#include <cstring>

#include "data_util/DataErrors.h"

namespace {

// A cause other than "not found": the file exists but is no bitmap.
constexpr int kGenericFileCause = 1;

}  // namespace

bool ReadBitmapBytes(CImageItem& image, std::span<const uint8_t> bytes, std::string_view name) {
  const auto refuse = [&] {
    ThrowErrorFile(kGenericFileCause, name);
    return false;
  };
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return refuse();
  std::memcpy(image.m_header.data(), bytes.data(), kFileHeaderSize);
  const BitmapInfoHeader info = InfoHeaderOf(bytes.data());
  if (info.bfType != kBitmapMark || info.bfOffBits < kFileHeaderSize + kInfoHeaderSize ||
      info.bfOffBits > bytes.size() || info.biHeight == 0)
    return refuse();
  int64_t bytesPerRow = 0;
  int64_t rows = 0;
  BitmapGeometry(info, bytesPerRow, rows);
  if (bytesPerRow < 0 ||
      static_cast<uint64_t>(bytesPerRow) * static_cast<uint64_t>(rows) > bytes.size() - info.bfOffBits)
    return refuse();
  if (!image.CreateInfoData()) return refuse();
  std::memcpy(image.info()->data(), bytes.data(), info.bfOffBits);
  if (!image.CreateImageData()) return refuse();
  std::memcpy(image.pixels()->data(), bytes.data() + info.bfOffBits, image.pixels()->ByteLength());
  return true;
}

std::vector<uint8_t> BitmapFileBytes(const CImageItem& image, std::string_view name) {
  if (!image.info() || !image.pixels()) {
    const HRESULT hr = ThrowErrorFile(kGenericFileCause, name);
    throw com::ComError(hr);
  }
  std::vector<uint8_t> bytes(image.info()->data(), image.info()->data() + image.info()->ByteLength());
  bytes.insert(bytes.end(), image.pixels()->data(), image.pixels()->data() + image.pixels()->ByteLength());
  return bytes;
}
