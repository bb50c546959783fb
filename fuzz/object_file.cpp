// Reads arbitrary bytes as an object file (a system parameter file or an undo
// snapshot): the schema, then a frame's record, while a document is current so
// that the record's object id part is read too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace {

const vesk::ClassCatalog catalog{&vesk::PlayGround::classInfo};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string name = "/tmp/vesk-object-file-XXXXXX";
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return 0;
  const bool written = ::write(descriptor, data, size) == static_cast<ssize_t>(size);
  ::close(descriptor);
  if (written) {
    vesk::CVeskDoc document;
    document.PushActionMode(vesk::CVeskDoc::modeObjectIds);
    vesk::SetCurrentDocument(&document);
    vesk::PlayGround frame;
    vesk::ReadFault fault;
    vesk::DeserializeObjectFromFile(&frame, name, catalog, &fault);
    vesk::SetCurrentDocument(nullptr);
  }
  std::remove(name.c_str());
  return 0;
}
