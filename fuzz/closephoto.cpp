// libFuzzer target: the close-range resection's reader of "closephoto.in".

#include <cstddef>
#include <cstdint>
#include <string>

#include "project/closephoto.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  closephoto job("/dev/null");
  job.compute_text(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
