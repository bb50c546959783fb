/*
 * Locates the folder of test images and writes its matrix or bitmap, chosen by mode, to a record.
 */
#include "TestImages.h"

#include <cstdlib>
#include <filesystem>

#include "data_util/ImageArray.h"
#include "data_util/ImageItem.h"

namespace brevic {

std::string_view TestImageFolder() {
  const char* folder = std::getenv("VESK_TEST_IMAGES");
  return folder ? folder : "";
}

void FillWithTestImage(IBrevic* record, int mode, std::string_view folder) {
  const std::filesystem::path base(folder);
  if (mode == 0) {
    CImageArray matrix;
    if (matrix.LoadDat((base / "test.dat").string()) && matrix.exists()) CImageItem(matrix.GetVariant()).WriteTo(record);
    return;
  }
  if (mode != 1 && mode != 2) return;
  const CImageItem image((base / "test.bmp").string(), mode == 2);
  // An image that has a location but no pixels is still written; one with neither leaves the
  // record alone.
  if (image.pixels() || !image.location().empty()) image.WriteTo(record);
}

}  // namespace brevic
