// A file as the data connection reads the engine's text files: imported as a
// points, target, input, output or parameter file; the input's first byte
// chooses which, the rest is the file. Any content must end in records or a
// clear error, and the file read must stay as it was. The classes come from
// the build tree's class registry, loaded once; each input is one import.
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
  // The first byte chooses the format; the rest is the file.
  const std::size_t choice = size == 0 ? 0 : data[0];
  const std::string bytes =
      size == 0 ? std::string() : std::string(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream(path, std::ios::binary) << bytes;

  static constexpr const char* formats[] = {"Vorn File", "Vorn Target", "Vorn Input", "Vorn Output",
                                             "Vorn Parameter"};
  LONG count = 0;
  const char* format = formats[choice % std::size(formats)];
  connection->Import(com::ComVariant(path), com::ComVariant(format), &count);
  com::ComPtr<IBrevics> items;
  if (SUCCEEDED(connection->get_Items(items.put())) && items) items->RemoveAll();

  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != bytes) std::abort();
  return 0;
}
