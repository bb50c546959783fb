#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "HandleFile.h"

namespace corvane {

// Bitmap files: one file is one record holding the image record "Image"
// (Info "Bitmap", "~ImageInfo" the bytes up to the pixels, "~ImageData" the
// pixels by bytes per row and rows), and is written back byte for byte. A
// stream given in place of a file name is read and written alike.
class HandleBitmap : public HandleFile {
public:
  explicit HandleBitmap(std::string_view fileName) : HandleFile(fileName, "Bitmap", std::ios::binary) {}

  // Reads the whole file into the image record. Bytes that are no bitmap
  // remove the file's record and throw a file error.
  bool Prepare() override;
  // One Scan: the file is one record.
  bool Import() override;
  bool Read() override { return true; }
  // Refuses, before the target is opened, a record without an image record
  // holding both arrays (one that stands only for its location included).
  bool OpenExportOutput() override;
  // Writes the bytes OpenExportOutput took; always false.
  bool Write() override;

private:
  std::vector<uint8_t> bytes_;
};

}  // namespace corvane
