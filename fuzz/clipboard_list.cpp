// Reads arbitrary bytes as the clipboard's "VeskObjects" list (anything
// another program may have put there), while a document is current, as a
// paste does.
#include <cstddef>
#include <cstdint>
#include <span>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/network/ClipboardList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  vesk::CVeskDoc document;
  vesk::SetCurrentDocument(&document);
  try {
    vesk::ReadClipboardList(std::span(data, size));
  } catch (const vesk::ArchiveError&) {
    // A refused list is the expected answer to most inputs.
  }
  vesk::SetCurrentDocument(nullptr);
  return 0;
}
