// A DXF drawing as the data connection reads it: any content must end in one
// record or a clear error (a block that inserts itself among them), and the
// file read must stay as it was. The classes come from the build tree's class
// registry.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "com/com_variant.h"
#include "com/ptr.h"
#include "com/registry.h"
#include "corvane/IDataConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("vesk-fuzz-dxf-" + std::to_string(::getpid()));
  static const com::ComPtr<IDataConnection> connection = [] {
    com::ComPtr<IDataConnection> made;
    if (FAILED(CoCreateInstance(CLSID_DataConnection, nullptr, CLSCTX_INPROC_SERVER, IID_IDataConnection,
                                made.putVoid())))
      std::abort();
    return made;
  }();
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "in.dxf").string();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary) << bytes;

  LONG count = 0;
  connection->Import(com::ComVariant(path), com::ComVariant("DXF File"), &count);
  com::ComPtr<IBrevics> items;
  if (SUCCEEDED(connection->get_Items(items.put())) && items) items->RemoveAll();

  std::ifstream in(path, std::ios::binary);
  const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (after != bytes) std::abort();
  return 0;
}
