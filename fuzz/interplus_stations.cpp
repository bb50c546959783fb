// The "interplus.sta" reader on arbitrary text.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "vorn/interplus_stations.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  // A name must hold at least one character and no space, tab, CR or LF; text that yields no names
  // passes.
  for (const std::string& name : read_interplus_stations(in))
    if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos) __builtin_trap();
  return 0;
}
