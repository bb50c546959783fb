/*
 * Reads and builds the block in front of a bitmap's pixels: file header, info header and color
 * table in one byte array. Fields are read and written byte by byte at fixed offsets, so alignment
 * and the host's byte order do not matter. MakeBitmapInfo assembles an 8-bit block, while
 * RowStride and BitmapGeometry work out the pixel layout from a parsed header.
 */
#include "data_util/BitmapInfo.h"

#include <array>
#include <cstdlib>
#include <cstring>

#include "com/error.h"
#include "data_util/XmlDocuments.h"

uint16_t ReadLittle16(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | bytes[1] << 8); }

uint32_t ReadLittle32(const uint8_t* bytes) {
  // The top byte is widened first, because shifting 0xFF by 24 does not fit a signed int.
  return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void WriteLittle16(uint8_t* bytes, uint16_t value) {
  bytes[0] = static_cast<uint8_t>(value);
  bytes[1] = static_cast<uint8_t>(value >> 8);
}

void WriteLittle32(uint8_t* bytes, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The block must hold both headers in full; no length is passed in to check.
BitmapInfoHeader InfoHeaderOf(const uint8_t* block) {
  BitmapInfoHeader info;
  info.bfType = ReadLittle16(block);
  info.bfSize = ReadLittle32(block + 2);
  info.bfOffBits = ReadLittle32(block + 10);
  const uint8_t* header = block + kFileHeaderSize;
  info.biSize = ReadLittle32(header);
  info.biWidth = static_cast<int32_t>(ReadLittle32(header + 4));
  info.biHeight = static_cast<int32_t>(ReadLittle32(header + 8));
  info.biBitCount = ReadLittle16(header + 14);
  info.biSizeImage = ReadLittle32(header + 20);
  return info;
}

CImageArray MakeBitmapInfo(const CImageArray& pixels, const CImageArray* source) {
  CImageArray block({static_cast<ULONG>(kGreyHeaderSize)});
  uint8_t* bytes = block.data();
  // A missing dimension counts as 0, so an array without dimensions gives a 0 by 0 header.
  const auto width = static_cast<int32_t>(pixels.Dims() >= 1 ? pixels.GetCount(1) : 0);
  const auto height = static_cast<int32_t>(pixels.Dims() >= 2 ? pixels.GetCount(2) : 0);
  WriteLittle16(bytes, kBitmapMark);
  WriteLittle32(bytes + 2, static_cast<uint32_t>(kGreyHeaderSize + pixels.ByteLength()));
  WriteLittle32(bytes + 10, static_cast<uint32_t>(kGreyHeaderSize));
  uint8_t* header = bytes + kFileHeaderSize;
  WriteLittle32(header, static_cast<uint32_t>(kInfoHeaderSize));
  WriteLittle16(header + 12, 1);
  WriteLittle16(header + 14, 8);
  SetImageSize(bytes, width, height);
  // A shorter source cannot hold a whole color table, so the grey ramp is used instead.
  if (source && source->ByteLength() >= kGreyHeaderSize)
    std::memcpy(bytes + kFileHeaderSize + kInfoHeaderSize, source->data() + kFileHeaderSize + kInfoHeaderSize,
                kGreyTableSize);
  else
    LoadColorTable(bytes, IDR_CLRTAB_MONOCHROME, kGreyTableSize);
  return block;
}

bool LoadColorTable(uint8_t* block, int id, std::size_t size) {
  if (id != IDR_CLRTAB_MONOCHROME || size != kGreyTableSize) return false;
  static constexpr auto kGreyRamp = [] {
    std::array<uint8_t, kGreyTableSize> table{};
    // Entries are four bytes and the fourth stays 0, so entry 5 is 5, 5, 5, 0.
    for (std::size_t i = 0; i < 256; ++i)
      for (std::size_t channel = 0; channel < 3; ++channel) table[4 * i + channel] = static_cast<uint8_t>(i);
    return table;
  }();
  std::memcpy(block + kFileHeaderSize + kInfoHeaderSize, kGreyRamp.data(), size);
  return true;
}

int64_t RowStride(const BitmapInfoHeader& info) {
  // Rounds a row up to whole 4-byte units: 10 pixels of 24 bits are 240 bits, (240 + 31) >> 5 is 8
  // units, or 32 bytes.
  return ((static_cast<int64_t>(info.biWidth) * info.biBitCount + 31) >> 5) << 2;
}

void BitmapGeometry(const BitmapInfoHeader& info, int64_t& bytesPerRow, int64_t& rows) {
  rows = std::llabs(static_cast<int64_t>(info.biHeight));
  // Stride times rows can pass 64 bits for a hostile header, so never form it.
  if (rows == 0)
    bytesPerRow = 0;
  else
    bytesPerRow = info.biSizeImage != 0 ? int64_t{info.biSizeImage} / rows : RowStride(info);
}

void SetImageSize(uint8_t* block, int32_t width, int32_t height) {
  uint8_t* header = block + kFileHeaderSize;
  WriteLittle32(header + 4, static_cast<uint32_t>(width));
  WriteLittle32(header + 8, static_cast<uint32_t>(height));
  // Counts one byte a pixel without row padding. A 10 by 4 image stores 40, from which
  // BitmapGeometry gets 10 bytes a row, where RowStride would give 12.
  WriteLittle32(header + 20, static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
}
