// Bitmap file bytes as the data layer and the bitmap handler read them: any
// content is read or refused with a file error, and what is read is written
// back byte for byte up to the end of its pixels.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "com/error.h"
#include "data_util/BitmapFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CImageItem image;
  try {
    if (!ReadBitmapBytes(image, std::span<const uint8_t>(data, size), "fuzz.bmp")) return 0;
  } catch (const com::ComError&) {
    return 0;
  }
  const auto written = BitmapFileBytes(image, "fuzz.bmp");
  if (written.size() > size || !std::equal(written.begin(), written.end(), data)) std::abort();
  return 0;
}
