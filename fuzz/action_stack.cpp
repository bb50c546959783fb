// Reads arbitrary bytes as an action stack with its actions. Nothing it reads
// may delete the files the actions name.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "vesk/model/document/ActionStack.h"
#include "vesk/model/file_format/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vesk;
  static const ClassCatalog catalog{&ActionStack::classInfo, &Action::classInfo};
  Archive ar(std::span(data, size), catalog);
  try {
    const std::unique_ptr<ActionStack> stack = ar.ReadOwnedObject<ActionStack>();
  } catch (const ArchiveError&) {
  }
  return 0;
}
