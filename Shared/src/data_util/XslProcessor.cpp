// Stylesheets run by libxslt, confined by one set of security preferences and
// a document loader that serves only the embedded pattern and data-format
// documents.
#include "data_util/XslProcessor.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <libxml/xmlsave.h>
#include <libxslt/documents.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "XmlParsing.h"
#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/Stylesheets.h"
#include "data_util/XPathBuilders.h"
#include "data_util/XmlDocuments.h"
#include "shared/util_trace.h"

namespace {

// The embedded document a document() URI may name, by its file name; 0 for
// any other URI.
int ServedDocument(const xmlChar* uri) {
  if (uri == nullptr) return 0;
  std::string name = reinterpret_cast<const char*>(uri);
  // Just the last path component counts, in any case and after either kind of slash:
  // "x/y/Pattern.XML" becomes "pattern.xml" and gives IDR_PATTERN.
  const std::size_t slash = name.find_last_of("/\\");
  if (slash != std::string::npos) name.erase(0, slash + 1);
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (name == "pattern.xml") return IDR_PATTERN;
  if (name == "dataformats.xml") return IDR_DATAFORMATS;
  return 0;
}

// The loader libxslt calls in place of its own. Only document() loads are served; a stylesheet
// load such as xsl:import gets id 0 and so null. The transform's dictionary is passed on because
// libxslt compares names by dictionary entry, and the URI stays with the document as its URL. The
// reason of a failed parse is dropped here.
xmlDocPtr ServeDocument(const xmlChar* uri, xmlDictPtr dict, int options, void*, xsltLoadType type) {
  const int id = type == XSLT_LOAD_DOCUMENT ? ServedDocument(uri) : 0;
  CStdString text;
  if (id == 0 || !LoadDataResource(id, text)) return nullptr;
  XmlParseFailure failure;
  return ParseXmlMemory(text, reinterpret_cast<const char*>(uri), nullptr, options, failure, dict);
}

// The text as a document for libxslt; null after a failure, which goes to
// the messages.
xmlDocPtr ParseForTransform(std::string_view text, std::string& messages) {
  // "UTF-8" overrides whatever encoding the text itself declares. The caller owns the returned
  // document.
  XmlParseFailure failure;
  xmlDocPtr document = ParseXmlMemory(text, nullptr, "UTF-8", 0, failure);
  if (document == nullptr) messages += "line " + std::to_string(failure.line) + ": " + failure.reason + "\n";
  return document;
}

// Returning 0 tells libxslt to forbid the access. Stopping the context as well makes Run see a
// state other than XSLT_STATE_OK and discard the result. While a stylesheet compiles there may be
// no context, hence the null check.
int RefuseAccess(xsltSecurityPrefsPtr, xsltTransformContextPtr context, const char* what) {
  xsltTransformError(context, nullptr, nullptr, "access to %s refused\n", what ? what : "");
  if (context != nullptr) context->state = XSLT_STATE_STOPPED;
  return 0;
}

// libxslt asks this before it calls the loader, so both go by ServedDocument: a name the loader
// serves must be let through here, or document() would fail before ServeDocument is reached.
int CheckRead(xsltSecurityPrefsPtr prefs, xsltTransformContextPtr context, const char* path) {
  if (ServedDocument(reinterpret_cast<const xmlChar*>(path)) != 0) return 1;
  return RefuseAccess(prefs, context, path);
}

// Messages of the compiler and of a run, collected for the trace.
thread_local std::string* messageSink = nullptr;

// One handler serves all threads; the thread-local sink decides where a message goes, and without
// a sink it is dropped. A single message is cut to 511 characters, which keeps the buffer on the
// stack.
void CollectMessage(void*, const char* format, ...) {
  if (messageSink == nullptr) return;
  va_list arguments;
  va_start(arguments, format);
  char buffer[512];
  std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  messageSink->append(buffer);
}

// Collects the messages of libxslt and of the XPath compiler below it on
// this thread while it lives.
class MessageScope {
public:
  // Scopes may nest: the former sink and libxml2 handler are remembered and put back by the
  // destructor, so scopes must end in reverse order. The sink is held by address and has to
  // outlive the scope, which is why callers declare the string before it.
  explicit MessageScope(std::string& sink)
      : previous_(std::exchange(messageSink, &sink)), previousHandler_(xmlGenericError),
        previousContext_(xmlGenericErrorContext) {
    xmlSetGenericErrorFunc(nullptr, &CollectMessage);
  }
  ~MessageScope() {
    xmlSetGenericErrorFunc(previousContext_, previousHandler_);
    messageSink = previous_;
  }
  MessageScope(const MessageScope&) = delete;
  MessageScope& operator=(const MessageScope&) = delete;

private:
  std::string* previous_;
  xmlGenericErrorFunc previousHandler_;
  void* previousContext_;
};

// The static initializer runs once, even with several threads calling, and the preferences then
// live as long as the process. Besides making them it installs the loader, the default preferences
// and the message handler, which are global to libxslt, so it has to run before any stylesheet is
// compiled. If it throws, the next call tries again.
xsltSecurityPrefsPtr ConfinedPrefs() {
  static xsltSecurityPrefsPtr prefs = [] {
    xsltSecurityPrefsPtr made = xsltNewSecurityPrefs();
    if (made == nullptr) throw std::bad_alloc();
    xsltSetSecurityPrefs(made, XSLT_SECPREF_WRITE_FILE, &RefuseAccess);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_CREATE_DIRECTORY, &RefuseAccess);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_READ_NETWORK, &RefuseAccess);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_WRITE_NETWORK, &RefuseAccess);
    xsltSetSecurityPrefs(made, XSLT_SECPREF_READ_FILE, &CheckRead);
    // Also for what the compiler loads (xsl:import of a stylesheet file).
    xsltSetDefaultSecurityPrefs(made);
    xsltSetLoaderFunc(&ServeDocument);
    xsltSetGenericErrorFunc(nullptr, &CollectMessage);
    return made;
  }();
  return prefs;
}

void TraceMessages(std::string_view title, const std::string& messages) {
  if (!messages.empty()) TraceFormat(title, "c", messages);
}

// Picks the types that AddParameter passes as XPath numbers. Types not listed, such as VT_DATE or
// VT_CY, are passed as text.
bool IsNumeric(VARTYPE type) {
  switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_UI1: case VT_UI2: case VT_UI4:
    case VT_UI8: case VT_INT: case VT_UINT: case VT_R4: case VT_R8: case VT_BOOL:
      return true;
    default:
      return false;
  }
}

// Turns a result tree into UTF-8 text in one of two ways. With the output method "text", libxslt's
// own serializer writes it. Any other method, or none, is written as XML without a declaration,
// one top-level node after another, so that LoadXML in TransformNode can parse it.
std::string SerializeResult(xmlDocPtr result, xsltStylesheetPtr style) {
  std::string text;
  if (style->method != nullptr && xmlStrEqual(style->method, BAD_CAST "text")) {
    xmlChar* buffer = nullptr;
    int size = 0;
    if (xsltSaveResultToString(&buffer, &size, result, style) == 0 && buffer != nullptr)
      text.assign(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(size));
    xmlFree(buffer);
    return text;
  }
  // HTML output is taken as XML: the result is parsed again as a document.
  xmlBufferPtr buffer = xmlBufferCreate();
  if (buffer == nullptr) throw std::bad_alloc();
  xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, "UTF-8", XML_SAVE_AS_XML | XML_SAVE_NO_DECL);
  if (save != nullptr) {
    for (xmlNodePtr node = result->children; node != nullptr; node = node->next) xmlSaveTree(save, node);
    // Closing flushes what the save context still holds, so it must come before the buffer is
    // read.
    xmlSaveClose(save);
  }
  text = reinterpret_cast<const char*>(xmlBufferContent(buffer));
  xmlBufferFree(buffer);
  return text;
}

}  // namespace

// Owns the compiled stylesheet, which in turn owns the document it was parsed from; freeing the
// style frees both.
struct XslProcessor::Compiled {
  ~Compiled() {
    if (style != nullptr) xsltFreeStylesheet(style);
  }
  xsltStylesheetPtr style = nullptr;
};

XslProcessor::XslProcessor(IXMLDOMDocument* stylesheet) : compiled_(std::make_unique<Compiled>()) {
  // Must come before the compile below, which already uses the global loader and preferences set
  // there.
  ConfinedPrefs();
  if (stylesheet == nullptr) throw com::ComError(E_FAIL, GUID_NULL, "No stylesheet");
  com::ComBSTR xml;
  com::check(stylesheet->get_xml(xml.put()), IID_IXMLDOMDocument);
  const std::string text = xml.str();
  std::string messages;
  {
    MessageScope scope(messages);
    xmlDocPtr document = ParseForTransform(text, messages);
    if (document != nullptr) {
      // On success the style takes over the document; on null it stays with us and is freed here.
      // A style can also come back with errors counted; it is refused below, and compiled_ frees
      // it when the constructor throws.
      compiled_->style = xsltParseStylesheetDoc(document);
      if (compiled_->style == nullptr) xmlFreeDoc(document);
    }
  }
  if (compiled_->style == nullptr || compiled_->style->errors != 0) {
    TraceMessages("Stylesheet Error", messages);
    throw com::ComError(E_FAIL, GUID_NULL, "The stylesheet does not compile: " + messages);
  }
}

// Defined here, where Compiled is a complete type, as the unique_ptr needs to delete it.
XslProcessor::~XslProcessor() = default;

// libxslt evaluates parameter values as XPath expressions, so a value is turned into a literal
// first: an integer 42 becomes the double 42 and the text 42, while a string goes through
// QuoteApos. Setting a name again replaces its value, and parameters stay set from one Run to the
// next.
void XslProcessor::AddParameter(std::string_view name, const VARIANT& value) {
  com::ComVariant copy(value);
  std::string expression;
  if (IsNumeric(value.vt)) {
    com::check(VariantChangeType(&copy, &copy, 0, VT_R8));
    char buffer[40];
    // 17 significant digits are enough to tell any two doubles apart: 0.1 is written as
    // 0.10000000000000001.
    std::snprintf(buffer, sizeof buffer, "%.17g", copy.dblVal);
    expression = buffer;
  } else {
    // VT_EMPTY, VT_ERROR (how COM marks an omitted argument) and VT_NULL are not converted; they
    // end up as an empty string literal.
    if (value.vt != VT_BSTR && value.vt != VT_EMPTY && value.vt != VT_ERROR && value.vt != VT_NULL)
      com::check(VariantChangeType(&copy, &copy, 0, VT_BSTR));
    expression = QuoteApos(copy.vt == VT_BSTR ? com::toUtf8(copy.bstrVal) : std::string());
  }
  parameters_.insert_or_assign(std::string(name), expression);
}

// Transforms a text copy of the input, so the node itself is not touched. The old output is
// cleared first and stays empty unless the run succeeds.
bool XslProcessor::Run(IXMLDOMNode* input) {
  output_.clear();
  if (input == nullptr) return false;
  com::ComBSTR xml;
  com::check(input->get_xml(xml.put()), IID_IXMLDOMNode);
  const std::string text = xml.str();
  std::string messages;
  bool ok = false;
  {
    MessageScope scope(messages);
    xmlDocPtr source = ParseForTransform(text, messages);
    xsltTransformContextPtr context = source ? xsltNewTransformContext(compiled_->style, source) : nullptr;
    if (context != nullptr) {
      xsltSetCtxtSecurityPrefs(ConfinedPrefs(), context);
      xsltSetTransformErrorFunc(context, nullptr, &CollectMessage);
      // Name and value pointers in turn, ended by a null: two parameters make five entries. They
      // point into parameters_, which must not change until the transform is over.
      std::vector<const char*> parameters;
      for (const auto& [name, value] : parameters_) {
        parameters.push_back(name.c_str());
        parameters.push_back(value.c_str());
      }
      parameters.push_back(nullptr);
      xmlDocPtr result = xsltApplyStylesheetUser(compiled_->style, source, parameters.data(), nullptr, nullptr, context);
      // A stopped transform can still return a partial tree, so the state is checked as well as
      // the result.
      ok = result != nullptr && context->state == XSLT_STATE_OK;
      if (ok) output_ = SerializeResult(result, compiled_->style);
      xmlFreeDoc(result);
      xsltFreeTransformContext(context);
    }
    xmlFreeDoc(source);
  }
  if (!ok) TraceMessages("Transform Error", messages.empty() ? "the input is no XML document" : messages);
  return ok;
}

XslProcessorPtr NewProcessor(int id, std::string_view templateFolder) {
  const StylesheetBuilder builder(id, templateFolder);
  if (!builder.Document()) throw com::ComError(E_FAIL, GUID_NULL, "No stylesheet for resource " + std::to_string(id));
  // The processor compiles from the stylesheet's text, so it does not need the builder's document
  // after this.
  return std::make_shared<XslProcessor>(builder.Document().get());
}

void AddProcessorParam(XslProcessor& processor, std::string_view name, const VARIANT& value) {
  processor.AddParameter(name, value);
}

// Turns COM errors into a dumped message and false; other exceptions, such as std::bad_alloc, pass
// through.
bool RunProcessor(XslProcessor& processor, IXMLDOMNode* input) {
  try {
    return processor.Run(input);
  } catch (const com::ComError& error) {
    DumpComError(error);
    return false;
  }
}

// Without an output document the input itself, taken as a document, receives the result. That
// works because Run has finished with its own copy before LoadXML replaces the content. Null means
// that the transform failed or its output did not load; a missing target throws E_POINTER, but
// only after a successful run.
com::ComPtr<IXMLDOMDocument> TransformNode(IXMLDOMNode* input, XslProcessor& processor,
                                           IXMLDOMDocument* output, std::string_view label) {
  com::ComPtr<IXMLDOMDocument> target(output);
  if (!target && input != nullptr) target = com::ComPtr<IXMLDOMNode>(input).as<IXMLDOMDocument>();
  if (!RunProcessor(processor, input)) return nullptr;
  if (!target) throw com::ComError(E_POINTER);
  return LoadXML(target.get(), processor.Output(), label) ? target : nullptr;
}
