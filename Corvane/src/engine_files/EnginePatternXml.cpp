/*
 * Turns the linePattern element of one format into LinePattern structs and keeps each result for
 * the life of the process. LinePatternOf looks in its map first; on a miss it finds the element by
 * XPath and walks down through items, lists, groups, lines and tokens. A missing element or
 * attribute gives an empty pattern or string, not an error.
 */
#include "EnginePatternXml.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "data_util/PatternDocument.h"
#include "data_util/XmlDocuments.h"
#include "data_util/XPathBuilders.h"

namespace corvane::engine {
namespace {

std::string attribute(IXMLDOMNode* node, std::string_view name) {
  com::ComPtr<IXMLDOMElement> element = com::ComPtr<IXMLDOMNode>(node).as<IXMLDOMElement>();
  if (!element) return {};
  com::ComVariant value;
  // MSXML answers S_FALSE for an attribute that is not there, so a mere success test would not do.
  if (element->getAttribute(com::ComBSTR(name), value.put()) != S_OK) return {};
  return value.toString();
}

std::string textOf(IXMLDOMNode* node) {
  com::ComBSTR text;
  com::check(node->get_text(text.put()), IID_IXMLDOMNode);
  return text.str();
}

PatternLine lineOf(IXMLDOMNode* node) {
  PatternLine line;
  for (const auto& token : SelectNodeList(node, "token"))
    line.tokens.push_back({attribute(token.get(), "Key"), attribute(token.get(), "dt:type"),
                           textOf(token.get())});
  return line;
}

PatternList listOf(IXMLDOMNode* node) {
  PatternList list{attribute(node, "Key"), attribute(node, "Count"), {}, {}};
  for (const auto& line : SelectNodeList(node, "line")) list.lines.push_back(lineOf(line.get()));
  // A group is read as a list again, so groups may nest.
  for (const auto& group : SelectNodeList(node, "lineGroup")) list.groups.push_back(listOf(group.get()));
  return list;
}

LinePattern readLinePattern(std::string_view formatKey) {
  LinePattern pattern;
  const CStdString query = "//pattern" + AttrPredicate("Key", formatKey, 0) + "/linePattern";
  com::ComPtr<IXMLDOMNode> linePattern;
  if (FAILED(LoadPatternDoc()->selectSingleNode(com::ComBSTR(query), linePattern.put())) || !linePattern)
    return pattern;
  for (const auto& node : SelectNodeList(linePattern.get(), "item")) {
    PatternItem item{listOf(node.get()), attribute(node.get(), "search"), attribute(node.get(), "dt:type"),
                     {}};
    // Without a search text nothing could start the item, so it is left out.
    if (item.search.empty()) continue;
    const std::string noFind = attribute(node.get(), "noFind");
    if (!noFind.empty()) {
      // The attribute holds no words itself: it selects the list with the same noFind value, whose
      // tokens are the words.
      const CStdString words = "list" + AttrPredicate("noFind", noFind, 0) + "/token";
      for (const auto& word : SelectNodeList(linePattern.get(), words)) item.noFind.push_back(textOf(word.get()));
    }
    pattern.items.push_back(std::move(item));
  }
  return pattern;
}

}  // namespace

const LinePattern& LinePatternOf(std::string_view formatKey) {
  // The pattern document is embedded and never changes: each format's pattern
  // is read from it once.
  static std::mutex guard;
  static std::map<std::string, LinePattern, std::less<>> patterns;
  const std::lock_guard lock(guard);
  if (const auto known = patterns.find(formatKey); known != patterns.end()) return known->second;
  // A std::map never moves its nodes, so references returned earlier survive this insertion. A
  // format without a pattern is kept too, as an empty one.
  return patterns.emplace(std::string(formatKey), readLinePattern(formatKey)).first->second;
}

}  // namespace corvane::engine
