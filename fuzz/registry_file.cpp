// The class registry file: any text is read or refused with a message, and
// what the registry writes reads back as the same registry.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "registry_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  com::detail::RegistryFile registry;
  std::string error;
  if (FAILED(registry.parse(text, "fuzz", error))) {
    if (error.empty() || !registry.sections().empty()) std::abort();
    return 0;
  }
  const std::string written = registry.text();
  com::detail::RegistryFile again;
  if (FAILED(again.parse(written, "written", error))) std::abort();
  if (again.text() != written) std::abort();
  return 0;
}
