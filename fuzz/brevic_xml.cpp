// XML text read as records and collections: any document must read into a
// record or be refused with an error, and typed values must convert or fail
// cleanly. References to bitmap files resolve only inside an empty folder.
// Records come from the Brevic module when the class registry knows it;
// without it only the typed values are read.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/BrevicXml.h"
#include "data_util/ImageItem.h"
#include "data_util/ValueExchange.h"
#include "data_util/XmlDocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string folder = [] {
    const auto path =
        std::filesystem::temp_directory_path() / ("vesk-fuzz-refs-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    return path.string();
  }();
  const ScopedReferenceFolder references(folder);
  const auto document = NewXMLDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (FAILED(document->loadXML(com::ComBSTR(text), &ok)) || ok == VARIANT_FALSE) return 0;
  try {
    ReadBrevicFromXML(document.get(), CreateBrevic().get());
  } catch (const com::ComError&) {
  }
  com::ComPtr<IXMLDOMNodeList> values;
  if (FAILED(document->selectNodes(com::ComBSTR("//*"), values.put()))) return 0;
  LONG count = 0;
  values->get_length(&count);
  for (LONG i = 0; i < count && i < 256; ++i) {
    com::ComPtr<IXMLDOMNode> node;
    values->get_item(i, node.put());
    com::ComVariant value;
    try {
      ExchangeValueNode(value, node.as<IXMLDOMElement>().get(), EXCHANGE_READ);
    } catch (const com::ComError&) {
    }
  }
  return 0;
}
