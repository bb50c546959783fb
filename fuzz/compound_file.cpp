// Compound-file bytes as the storage layer reads them: any content is read or
// refused, and a tree that was read writes out and reads back again.
// Builds with platform/storage/src on the include path and links `storage`.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "gsf_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::shared_ptr<storage::Element> root;
  if (FAILED(storage::ReadCompoundBytes(data, size, root))) return 0;
  const std::string path = "/tmp/compound_fuzz_" + std::to_string(getpid()) + ".tsl";
  std::shared_ptr<storage::Element> reread;
  if (SUCCEEDED(storage::WriteCompoundFile(path, *root)) && FAILED(storage::ReadCompoundFile(path, reread)))
    std::abort();
  unlink(path.c_str());
  return 0;
}
