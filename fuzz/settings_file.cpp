// A settings file as a module's settings store reads it: any content must load
// or fall back to the default, and an existing file must never be rewritten.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "com/com_variant.h"
#include "data_util/XmlDocuments.h"
#include "data_util/XmlSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = "/tmp/vesk-fuzz-settings-" + std::to_string(::getpid()) + ".xml";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;
  {
    CXmlSettings store(path.c_str());
    com::ComVariant value;
    if (store.Document())
      GetSetting(store.Document(), "settings", "templates", value, com::ComVariant(""));
  }
  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != bytes) std::abort();
  std::remove(path.c_str());
  return 0;
}
