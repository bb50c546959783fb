// A file as the data connection reads the engine's text files: imported as a
// points, target, input, output and parameter file. Any content must end in
// records or a clear error, and the file read must stay as it was. The
// classes come from the build tree's class registry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "com/com_variant.h"
#include "connection_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vesk-fuzz-engine-" + std::to_string(::getpid()));
  static const com::ComPtr<IDataConnection> connection = openConnection();
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "in.txt").string();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;

  LONG count = 0;
  for (const char* format : {"Vorn File", "Vorn Target", "Vorn Input", "Vorn Output", "Vorn Parameter"})
    connection->Import(com::ComVariant(path), com::ComVariant(format), &count);
  com::ComPtr<IBrevics> items;
  if (SUCCEEDED(connection->get_Items(items.put())) && items) items->RemoveAll();

  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != bytes) std::abort();
  return 0;
}
