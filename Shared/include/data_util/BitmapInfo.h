#pragma once

#include <cstddef>
#include <cstdint>

#include "data_util/ImageArray.h"

// The header block of a bitmap: the 14-byte file header, the 40-byte info
// header and the colour table, as at the start of a bitmap file. All fields
// are little-endian.

inline constexpr std::size_t kFileHeaderSize = 14;
inline constexpr std::size_t kInfoHeaderSize = 40;
inline constexpr std::size_t kGreyTableSize = 1024;
inline constexpr std::size_t kGreyHeaderSize = kFileHeaderSize + kInfoHeaderSize + kGreyTableSize;
inline constexpr uint16_t kBitmapMark = 0x4D42;  // "BM"

// The fields of the file header and the info header the layer uses.
struct BitmapInfoHeader {
  uint16_t bfType = 0;
  uint32_t bfSize = 0;
  uint32_t bfOffBits = 0;
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biBitCount = 0;
  uint32_t biSizeImage = 0;
};

uint16_t ReadLittle16(const uint8_t* bytes);
uint32_t ReadLittle32(const uint8_t* bytes);
void WriteLittle16(uint8_t* bytes, uint16_t value);
void WriteLittle32(uint8_t* bytes, uint32_t value);

// The fields of a header block of at least kFileHeaderSize + kInfoHeaderSize bytes.
BitmapInfoHeader InfoHeaderOf(const uint8_t* block);
// The header block of an 8-bit grey image of the pixel array's size: the
// colour table is copied from `source` (a header block of at least 1078
// bytes) or, without one, is the module's grey ramp.
CImageArray MakeBitmapInfo(const CImageArray& pixels, const CImageArray* source);
// Copies the colour table `id` of exactly `size` bytes to byte 54 of the
// block; false, leaving the block, when there is none of that size. Every
// module holding the data layer carries its own grey ramp
// IDR_CLRTAB_MONOCHROME (entry i is i, i, i, 0).
bool LoadColorTable(uint8_t* block, int id, std::size_t size);
// The row length padded to 4 bytes.
int64_t RowStride(const BitmapInfoHeader& info);
// rows = |biHeight|; bytes per row = biSizeImage / rows, or the row stride
// when biSizeImage is 0; 0 bytes per row when there are no rows.
void BitmapGeometry(const BitmapInfoHeader& info, int64_t& bytesPerRow, int64_t& rows);
// Sets width, height and biSizeImage = width * height in a header block.
void SetImageSize(uint8_t* block, int32_t width, int32_t height);
