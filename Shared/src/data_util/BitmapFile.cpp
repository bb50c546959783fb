/*
 * Moves a bitmap between the bytes of a file and a CImageItem, whose info block holds everything
 * before the pixels. Reading checks the header against the buffer size before it copies the
 * blocks, and writing joins the two blocks again.
 */
#include "data_util/BitmapFile.h"

#include <cstring>

#include "data_util/DataErrors.h"
#include "shared/atlwfile.h"

bool ReadBitmapBytes(CImageItem& image, std::span<const uint8_t> bytes) {
  if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) return false;
  // Copied ahead of the checks, so a refused file can still change m_header.
  std::memcpy(image.m_header.data(), bytes.data(), kFileHeaderSize);
  const BitmapInfoHeader info = InfoHeaderOf(bytes.data());
  if (info.bfType != kBitmapMark || info.bfOffBits < kFileHeaderSize + kInfoHeaderSize ||
      info.bfOffBits > bytes.size() || info.biHeight == 0)
    return false;
  int64_t bytesPerRow = 0;
  int64_t rows = 0;
  BitmapGeometry(info, bytesPerRow, rows);
  const uint64_t room = bytes.size() - info.bfOffBits;
  // Dividing avoids a product that could overflow: with 100 bytes of room and 30 a row, 3 rows
  // pass and 4 are refused.
  if (bytesPerRow < 0 || (bytesPerRow != 0 && static_cast<uint64_t>(rows) > room / static_cast<uint64_t>(bytesPerRow)))
    return false;
  if (!image.CreateInfoData()) return false;
  std::memcpy(image.info()->data(), bytes.data(), info.bfOffBits);
  if (!image.CreateImageData()) return false;
  std::memcpy(image.pixels()->data(), bytes.data() + info.bfOffBits, image.pixels()->ByteLength());
  return true;
}

std::vector<uint8_t> BitmapFileBytes(const CImageItem& image, std::string_view name) {
  if (!image.info() || !image.pixels()) {
    const HRESULT hr = ThrowErrorFile(CFileException::genericException, name);
    throw com::ComError(hr);
  }
  std::vector<uint8_t> bytes(image.info()->data(), image.info()->data() + image.info()->ByteLength());
  bytes.insert(bytes.end(), image.pixels()->data(), image.pixels()->data() + image.pixels()->ByteLength());
  return bytes;
}
