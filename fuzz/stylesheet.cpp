// A stylesheet from the templates folder: compiling it and running it on a
// small record must fail cleanly or stay confined, never crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/XmlDocuments.h"
#include "data_util/XslProcessor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const auto stylesheet = NewXMLDocument();
  if (!LoadXML(stylesheet.get(), text)) return 0;
  const auto input = NewXMLDocument();
  LoadXML(input.get(), "<Brevic Key=\"R\"><Value Key=\"a\">1</Value></Brevic>");
  try {
    XslProcessor processor(stylesheet.get());
    RunProcessor(processor, input.get());
  } catch (const com::ComError&) {
  }
  return 0;
}
