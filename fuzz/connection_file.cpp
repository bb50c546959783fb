// The connection file reader on arbitrary text. The first byte chooses the
// dimension and how many import points the run expects.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "vorn/connection_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const int dim = 1 + data[0] % 3;
  const int points = 1 + (data[0] / 3) % 4;
  std::vector<std::string> names;
  for (int p = 0; p < points; ++p) names.push_back("P" + std::to_string(p + 1));
  std::istringstream in(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  const connection_import got = read_connection_file(in, names, dim);
  if (got.code == connection_accepted &&
      (got.order.size() != names.size() ||
       got.weights.size() != static_cast<std::size_t>(dim * points * (dim * points + 1) / 2)))
    __builtin_trap();
  return 0;
}
