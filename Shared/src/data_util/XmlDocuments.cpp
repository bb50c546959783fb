/*
 * Loads XML documents from text, files or resources, runs tolerant queries on them, and reads and
 * writes settings stored as elements. Load_XML goes through LoadXMLFile or LoadDataResource and
 * LoadXML, which trace a parse failure through ReportParseError and return false. GetSetting and
 * PutSetting share stepsQuery, which refuses a malformed path before a query runs or the tree
 * changes. PutSetting then relies on EnsureNodePath to supply missing sections.
 */
#include "data_util/XmlDocuments.h"

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/BrevicObjects.h"
#include "data_util/DataErrors.h"
#include "data_util/DataResources.h"
#include "data_util/VariantHelpers.h"
#include "data_util/XPathBuilders.h"
#include "data_util_strings.h"
#include "shared/util_path.h"
#include "shared/util_resource.h"
#include "shared/util_text.h"
#include "shared/util_trace.h"

// The resource table is asked first and LoadRcData serves as the fallback.
bool LoadDataResource(int id, CStdString& text) {
  std::string_view bytes;
  if (DataResources().findRawData(id, bytes)) {
    // Text stops at the first zero byte; without one, find returns npos and substr takes
    // everything.
    text = bytes.substr(0, bytes.find('\0'));
    return true;
  }
  return LoadRcData(id, text);
}

void InitXMLDocument(com::ComPtr<IXMLDOMDocument>& document) {
  if (!document) document = NewXMLDocument();
}

// Malformed text is an ordinary false result with a trace, but a null document throws.
bool LoadXML(IXMLDOMDocument* document, std::string_view text, std::string_view label) {
  if (document == nullptr) com::throwComError(E_POINTER, IID_IXMLDOMDocument);
  VARIANT_BOOL ok = VARIANT_FALSE;
  com::check(document->loadXML(com::ComBSTR(text), &ok), IID_IXMLDOMDocument);
  if (ok == VARIANT_FALSE) ReportParseError(document, label);
  return ok != VARIANT_FALSE;
}

// A missing file resets the caller's pointer to null. After a parse failure the pointer stays set,
// so the error can still be read from the document.
bool LoadXMLFile(com::ComPtr<IXMLDOMDocument>& document, std::string_view path) {
  if (path.empty() || !FileExists(path)) {
    document.reset();
    return false;
  }
  InitXMLDocument(document);
  VARIANT_BOOL ok = VARIANT_FALSE;
  com::check(document->load(com::ComBSTR(path), &ok), IID_IXMLDOMDocument);
  if (ok == VARIANT_FALSE) ReportParseError(document.get(), path);
  return ok != VARIANT_FALSE;
}

// A file name that is not null takes precedence, and the id is then not tried even if the file
// fails to load.
com::ComPtr<IXMLDOMDocument> Load_XML(int id, const char* fileName) {
  com::ComPtr<IXMLDOMDocument> document = NewXMLDocument();
  if (fileName != nullptr) return LoadXMLFile(document, fileName) ? document : nullptr;
  CStdString text;
  if (id > 0 && LoadDataResource(id, text) && LoadXML(document.get(), text)) return document;
  return nullptr;
}

// A null node or a refused query gives an empty vector here instead of an exception, unlike a
// query whose result goes through com::check.
std::vector<com::ComPtr<IXMLDOMNode>> SelectNodeList(IXMLDOMNode* node, std::string_view query) {
  std::vector<com::ComPtr<IXMLDOMNode>> nodes;
  com::ComPtr<IXMLDOMNodeList> list;
  if (node == nullptr || FAILED(node->selectNodes(com::ComBSTR(query), list.put())) || !list) return nodes;
  LONG length = 0;
  com::check(list->get_length(&length), IID_IXMLDOMNodeList);
  for (LONG i = 0; i < length; ++i) {
    com::ComPtr<IXMLDOMNode> item;
    if (list->get_item(i, item.put()) == S_OK) nodes.push_back(item);
  }
  return nodes;
}

com::ComPtr<IXMLDOMNode> SelectFirstNode(IXMLDOMNode* node, std::string_view query) {
  com::ComPtr<IXMLDOMNode> found;
  // Comparing with S_OK also rules out S_FALSE, the success code for no match.
  if (node == nullptr || node->selectSingleNode(com::ComBSTR(query), found.put()) != S_OK) return nullptr;
  return found;
}

namespace {

struct ParseError {
  LONG line = 0;
  com::ComBSTR reason;
};

bool lastParseError(IXMLDOMDocument* document, ParseError& error) {
  return document != nullptr && SUCCEEDED(document->get_parseError(&error.line, error.reason.put()));
}

}  // namespace

void ReportParseError(IXMLDOMDocument* document, std::string_view label) {
  ParseError error;
  if (!lastParseError(document, error)) return;
  const std::string where = label.empty() ? std::string() : "'" + std::string(label) + "' ";
  TraceFormat("Parse Error", "c", where + "At line " + IntToStr(error.line) + ":\n" + error.reason.str());
}

CStdString ParseErrorMessage(IXMLDOMDocument* document, std::string_view name) {
  ParseError error;
  lastParseError(document, error);
  return DataText(data_util::IDS_XML_NOT_READ, {name, IntToStr(error.line), error.reason.str()});
}

namespace {

// The XPath of a "/"-separated path of steps; false when a step is refused.
bool stepsQuery(std::string_view path, CStdString& query, bool allowAll) {
  // Each step brings its own leading slash, so "a/b" becomes "/a/b" and is searched from the
  // document root, whichever node runs the query. An empty path holds one empty step and is
  // refused.
  for (const std::string_view text : PathStepTexts(path)) {
    PathStep step;
    if (allowAll && text == "*") {
      query += "/*";
    } else if (ParsePathStep(text, step)) {
      query += "/" + StepQuery(step);
    } else {
      return false;
    }
  }
  return true;
}

// These three types ask for no conversion: the text read from the document is kept as a string.
bool isPlainValue(VARTYPE type) { return type != VT_EMPTY && type != VT_BSTR && type != VT_ERROR; }

}  // namespace

// The default is stored first, so each false return leaves it in the result. One match gives a
// single value, several give a record with a field per node name.
bool GetSetting(IXMLDOMNode* node, std::string_view section, std::string_view key,
                com::ComVariant& result, const VARIANT& defaultValue) {
  result = com::ComVariant(defaultValue);
  CStdString query;
  // A key must be a single step, hence the separate slash test; "*" is allowed for the key but not
  // within the section.
  if (node == nullptr || !stepsQuery(section, query, false) || key.find('/') != std::string_view::npos ||
      !stepsQuery(key, query, true))
    return false;
  com::ComPtr<IXMLDOMNodeList> nodes;
  com::check(node->selectNodes(com::ComBSTR(query), nodes.put()), IID_IXMLDOMNode);
  LONG count = 0;
  com::check(nodes->get_length(&count), IID_IXMLDOMNodeList);
  if (count == 0) return false;
  auto textOf = [&](LONG i, com::ComBSTR* name) {
    com::ComPtr<IXMLDOMNode> found;
    com::check(nodes->get_item(i, found.put()), IID_IXMLDOMNodeList);
    com::ComBSTR text;
    com::check(found->get_text(text.put()), IID_IXMLDOMNode);
    if (name) com::check(found->get_nodeName(name->put()), IID_IXMLDOMNode);
    return text;
  };
  if (count == 1) {
    result = com::ComVariant(textOf(0, nullptr).view());
    // The default also sets the type: with a VT_I4 default, the text "12" is converted to the
    // number 12.
    if (isPlainValue(defaultValue.vt)) result.changeType(defaultValue.vt);
    return true;
  }
  const com::ComPtr<IBrevic> record = CreateBrevic();
  for (LONG i = 0; i < count; ++i) {
    com::ComBSTR name;
    const com::ComBSTR text = textOf(i, &name);
    com::check(record->put_Field(name, com::ComVariant(text.view())), IID_IBrevic);
  }
  result = VariantFromObject(record.get());
  return true;
}

// Replaces the first element matching the key with a new one at the end of the section, so its
// position among its siblings can change. An empty or error value only deletes.
bool PutSetting(IXMLDOMDocument* document, std::string_view section, std::string_view key,
                const VARIANT& value) {
  PathStep step;
  CStdString sectionQuery;
  // The section query is built just for its check: a bad step must be refused before
  // EnsureNodePath creates the steps ahead of it.
  if (document == nullptr || !ParsePathStep(key, step) || !stepsQuery(section, sectionQuery, false))
    return false;
  const com::ComPtr<IXMLDOMNode> sectionNode = EnsureNodePath(document, section, document);
  if (!sectionNode) return false;
  com::ComPtr<IXMLDOMNode> old;
  com::check(sectionNode->selectSingleNode(com::ComBSTR(StepQuery(step)), old.put()), IID_IXMLDOMNode);
  if (old) com::check(sectionNode->removeChild(old.get(), nullptr), IID_IXMLDOMNode);
  if (value.vt == VT_EMPTY || value.vt == VT_ERROR) return true;
  // Not null here, because the key has already been parsed and both pointers are set.
  const com::ComPtr<IXMLDOMElement> element = CreateElementForStep(key, document, sectionNode.get());
  const CStdString text = VariantToString(value, "");
  com::check(element->put_text(com::ComBSTR(text)), IID_IXMLDOMElement);
  return true;
}
