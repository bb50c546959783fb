/*
 * Looks up texts and line patterns in an embedded XML document by building XPath expressions. Each
 * lookup loads the document again, so a returned node belongs to a copy of its own.
 */
#include "data_util/PatternDocument.h"

#include <cassert>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/DataFormats.h"
#include "data_util/XPathBuilders.h"
#include "data_util/XmlDocuments.h"

com::ComPtr<IXMLDOMDocument> LoadPatternDoc() {
  com::ComPtr<IXMLDOMDocument> pattern = Load_XML(IDR_PATTERN);
  assert(pattern && "spPattern != 0");
  if (!pattern) com::throwComError(E_POINTER, IID_IXMLDOMDocument);
  return pattern;
}

CStdString PatternText(std::string_view section, std::string_view entry, std::string_view key) {
  XPathBuilder path(section, entry, -1);
  // A key such as "@Name" selects an attribute of the entry itself; other keys select the entry
  // whose Key attribute equals them.
  if (key.starts_with('@')) {
    PathStep attribute;
    // Checks the attribute name first, so a malformed key raises E_INVALIDARG instead of reaching
    // the query.
    if (!ParsePathStep(key.substr(1), attribute)) com::throwComError(E_INVALIDARG, IID_IXMLDOMNode);
    path.AppendStep(key);
  } else {
    path = XPathBuilder(path.Text() + AttrPredicate("Key", key, 0));
  }
  com::ComPtr<IXMLDOMNode> found;
  com::check(LoadPatternDoc()->selectSingleNode(com::ComBSTR(path.Text()), found.put()),
             IID_IXMLDOMNode);
  if (!found) com::throwComError(E_POINTER, IID_IXMLDOMNode);
  com::ComBSTR text;
  com::check(found->get_text(text.put()), IID_IXMLDOMNode);
  return text.str();
}

com::ComPtr<IXMLDOMNode> LinePatternOfFile(std::string_view fileName) {
  const CStdString key = FormatKeyOfIndex(FormatIndexOfFile("", fileName));
  XPathBuilder path("pattern" + AttrPredicate("Key", key, 0), "linePattern", -1);
  com::ComPtr<IXMLDOMNode> found;
  com::check(LoadPatternDoc()->selectSingleNode(com::ComBSTR(path.Text()), found.put()),
             IID_IXMLDOMNode);
  // Null when nothing matches, unlike PatternText, which throws.
  return found;
}
