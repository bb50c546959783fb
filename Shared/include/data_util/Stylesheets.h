#pragma once

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// Assembles one stylesheet from the embedded templates and the templates
// folder. The stylesheet's own template, its includes (resolved in place) and
// every template whose file name begins with its base name (merged at its
// end, extending its dispatching xsl:choose) make one document. A file of the
// folder named like an embedded template replaces it; other files of the
// folder named like the stylesheet are merged too.
class StylesheetBuilder {
public:
  // An id without embedded template, or a template that cannot be loaded,
  // leaves the document null.
  StylesheetBuilder(int id, std::string_view templateFolder);

  const com::ComPtr<IXMLDOMDocument>& Document() const { return xslDoc_; }
  // "Stylesheet for <base name>", then one line per template used: its path,
  // its status ("loaded", "included", "merged") and " from <id>" for an
  // embedded one. Also written to the trace at construction.
  CStdString TraceText() const;

private:
  CStdString FileNameOfId(int id) const;
  int IdOfListingLine(const CStdString& line) const;
  void CollectTemplates();
  com::ComPtr<IXMLDOMDocument> LoadTemplate(int id, const CStdString& fileName);
  void ResolveIncludes(IXMLDOMDocument* stylesheet);
  void InsertInclude(IXMLDOMNode* include, IXMLDOMNode* target, IXMLDOMNode* anchor);
  void MergeTemplates();
  void MergeStylesheet(IXMLDOMDocument* stylesheet, IXMLDOMNode* root);

  std::vector<CStdString> header_;
  std::vector<CStdString> listing_;
  int id_;
  CStdString folder_;
  CStdString baseName_;
  CStdString extension_;
  std::map<int, CStdString> templates_;
  std::map<int, CStdString> status_;
  std::set<int> resolving_;
  com::ComPtr<IXMLDOMDocument> xslDoc_;
};
