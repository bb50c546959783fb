// Reads arbitrary bytes as a document file into an open document, and the
// same bytes as a clipboard list of copied items.
#include <algorithm>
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
    // As a file is opened: through the archive's window, in pieces.
    std::size_t at = 0;
    const auto source = [bytes, &at](std::span<std::uint8_t> into) {
      const std::size_t n = std::min({into.size(), bytes.size() - at, std::size_t{4093}});
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), n, into.begin());
      at += n;
      return n;
    };
    vesk::Archive ar(bytes.size(), source, vesk::ModelClassCatalog());
    document.Serialize(ar);
  } catch (const std::exception&) {
  }
  try {
    vesk::ReadClipboardList(bytes);
  } catch (const std::exception&) {
  }
  return 0;
}
