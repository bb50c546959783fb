// Image coordinate files are outside input: every line, whatever its bytes,
// must parse into a name and at most four finite numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "vorn/image_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  for_each_image_line(in, [](const image_line& line) {
    if (line.count < 0 || line.count > 4 || line.name.size() > 8) std::abort();
    for (int k = 0; k < line.count; ++k)
      if (!std::isfinite(line.values[k])) std::abort();
  });
  return 0;
}
