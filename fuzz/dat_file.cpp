// DAT matrix files as the data layer reads them: any text gives an array
// whose shape holds its bytes, or none.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "data_util/ImageArray.h"
#include "ui/ScriptedUiService.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/dat_fuzz_" + std::to_string(getpid()) + ".dat";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  ui::ScriptedUiService ui;
  const ui::ServiceScope scope(ui);
  ui.expectFileDialog(path);
  CImageArray array;
  if (!array.ReadDat(path)) std::abort();
  if (array.exists() && (array.Dims() != 2 || array.ByteLength() != array.GetCount(1) * array.GetCount(2)))
    std::abort();
  unlink(path.c_str());
  return 0;
}
