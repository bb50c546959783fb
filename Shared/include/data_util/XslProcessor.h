#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "com/ptr.h"
#include "com/variant.h"
#include "data_util/XmlNode.h"

// Compiled stylesheets and their runs. Every run is confined: it may not
// write files, make folders or use the network, and document() reads only
// "pattern.xml" and "dataformats.xml", served from the embedded resources.
// Stylesheets take their includes from the builder (Stylesheets.h), never
// from files of their own.

class XslProcessor {
public:
  // Compiles the stylesheet document; throws com::ComError(E_FAIL) with the
  // compiler's messages when it does not compile.
  explicit XslProcessor(IXMLDOMDocument* stylesheet);
  ~XslProcessor();
  XslProcessor(const XslProcessor&) = delete;
  XslProcessor& operator=(const XslProcessor&) = delete;

  // Sets (or replaces) a parameter: numbers and booleans as numbers, any
  // other value as its text.
  void AddParameter(std::string_view name, const VARIANT& value);
  // Runs the stylesheet on the node (a document or an element and what it
  // holds); false, with the reasons traced, when the run fails or is refused.
  bool Run(IXMLDOMNode* input);
  // The serialized result of the last successful run: XML text, or plain
  // text for a stylesheet with text output.
  const std::string& Output() const { return output_; }

private:
  struct Compiled;
  std::unique_ptr<Compiled> compiled_;
  std::map<std::string, std::string, std::less<>> parameters_;
  std::string output_;
};

using XslProcessorPtr = std::shared_ptr<XslProcessor>;

// Builds the stylesheet of the resource with the files of `templateFolder`
// and compiles it. Throws com::ComError(E_FAIL) when it cannot be assembled
// or compiled.
XslProcessorPtr NewProcessor(int id, std::string_view templateFolder);
void AddProcessorParam(XslProcessor& processor, std::string_view name, const VARIANT& value);
bool RunProcessor(XslProcessor& processor, IXMLDOMNode* input);
// Runs the processor and parses its output into `output`, or, when that is
// null, into the input, which must then be a document (else
// com::ComError(E_POINTER) once the run is over). The result document, or
// null when the run or the parse fails. `label` names the caller in traces.
com::ComPtr<IXMLDOMDocument> TransformNode(IXMLDOMNode* input, XslProcessor& processor,
                                           IXMLDOMDocument* output, std::string_view label);
