// XML text as the data layer parses it (embedded resources, settings files,
// record files): parsing, selecting and walking must stay safe on any input.
#include <cstddef>
#include <cstdint>
#include <string>

#include "com/com_bstr.h"
#include "data_util/XPathBuilders.h"
#include "data_util/XmlDocuments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto document = NewXMLDocument();
  VARIANT_BOOL ok = VARIANT_FALSE;
  if (FAILED(document->loadXML(com::ComBSTR(text), &ok)) || ok == VARIANT_FALSE) return 0;
  com::ComPtr<IXMLDOMNodeList> nodes;
  if (FAILED(document->selectNodes(com::ComBSTR("//*"), nodes.put()))) return 0;
  LONG count = 0;
  nodes->get_length(&count);
  for (LONG i = 0; i < count && i < 64; ++i) {
    com::ComPtr<IXMLDOMNode> node;
    nodes->get_item(i, node.put());
    com::ComBSTR xml;
    node->get_xml(xml.put());
    KeyPathOfNode(node.get());
    FirstDescendantElement(node.get());
  }
  return 0;
}
