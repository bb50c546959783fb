#pragma once

#include <string_view>

#include "brevic/IBrevic.h"

namespace brevic {

// The folder of the developer's test images, from the environment variable
// VESK_TEST_IMAGES; empty when it is not set.
std::string_view TestImageFolder();

// Fills the record with a test image of the folder: mode 0 the matrix of
// "test.dat", mode 1 the bitmap "test.bmp", mode 2 a copy of it that keeps
// its location. Nothing for other modes or when the file does not read.
void FillWithTestImage(IBrevic* record, int mode, std::string_view folder);

}  // namespace brevic
