#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "data_util/ImageItem.h"

// Bitmap files as bytes: the header block (file header, info header, colour
// table, up to bfOffBits) and the pixel bytes that follow it.

// Reads the bytes into the image's header block and pixel array. Bytes that
// are no bitmap ("BM" missing, bfOffBits outside 54 to the file size, height
// 0, fewer pixel bytes than the header states) are reported as a file error
// on `name` (DataErrors.h) and give false.
bool ReadBitmapBytes(CImageItem& image, std::span<const uint8_t> bytes, std::string_view name);
// The header block as stored, then the pixel bytes. Throws a file error on
// `name` when the image lacks either array.
std::vector<uint8_t> BitmapFileBytes(const CImageItem& image, std::string_view name);
