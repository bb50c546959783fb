// Reads arbitrary bytes as a document file into an open document, and the
// same bytes as a clipboard list of copied items.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/network/ClipboardList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  vesk::CVeskDoc document;
  try {
    vesk::Archive ar(bytes, vesk::ModelClassCatalog());
    document.Serialize(ar);
  } catch (const std::exception&) {
  }
  try {
    vesk::ReadClipboardList(bytes);
  } catch (const std::exception&) {
  }
  return 0;
}
