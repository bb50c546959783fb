/*
 * Composes XPath text from names and values, and uses it to find or create nodes in a DOM tree.
 * The string helpers nest: AttrPredicate encloses the results of AttrTest, which rests on
 * AttrName, ContainsTest and QuoteApos. For paths, PathStepTexts splits at slashes, ParsePathStep
 * checks one step and StepQuery turns it back into XPath. EnsureNodePath runs these for one step
 * after another and calls CreateElementForStep where the tree has no match.
 */
#include "data_util/XPathBuilders.h"

#include <libxml/tree.h>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "shared/util_text.h"

// An empty part adds no separator: with "|", appending "a", "" and "b" gives "a|b".
const CStdString& TextJoiner::Append(std::string_view part) {
  if (part.empty()) return text_;
  if (!text_.empty()) text_ += separator_;
  text_ += part;
  return text_;
}

const CStdString& TextJoiner::Prepend(std::string_view part) {
  if (part.empty()) return text_;
  text_ = text_.empty() ? CStdString(part) : CStdString(std::string(part) + separator_ + text_);
  return text_;
}

// The mode decides how the path starts. For "a" and "b", 1 or more gives "a/b", 0 gives "/a/b" and
// a negative mode gives "//a/b".
XPathBuilder::XPathBuilder(std::string_view first, std::string_view second, int mode)
    : TextJoiner("/") {
  if (mode >= 1) {
    text_ = first;
  } else {
    AppendStep(first);
    if (mode < 0) text_.insert(0, "/");
  }
  AppendStep(second);
}

// Unlike Append, this writes the slash even when the text is still empty, which is what makes a
// path absolute.
const CStdString& XPathBuilder::AppendStep(std::string_view step) {
  if (!step.empty()) {
    text_ += '/';
    text_ += step;
  }
  return text_;
}

CStdString XPathBuilder::WithLeadingSep() const { return "/" + text_; }

// XPath 1.0 literals have no escape character, so the delimiter is chosen by what the value
// contains. A value with both kinds, such as a'b"c, becomes concat('a',"'",'b"c').
CStdString QuoteApos(std::string_view value) {
  if (value.find('\'') == std::string_view::npos) return "'" + std::string(value) + "'";
  if (value.find('"') == std::string_view::npos) return "\"" + std::string(value) + "\"";
  // Both kinds: apostrophe-free runs in apostrophes, each apostrophe in quotes.
  CStdString joined = "concat(";
  std::size_t start = 0;
  for (std::size_t quote = value.find('\''); ; quote = value.find('\'', start)) {
    const std::size_t end = quote == std::string_view::npos ? value.size() : quote;
    if (end > start) joined += "'" + std::string(value.substr(start, end - start)) + "',";
    if (quote == std::string_view::npos) break;
    joined += "\"'\",";
    start = quote + 1;
  }
  // Each piece was written with a trailing comma, and the last one turns into the closing
  // parenthesis. A value that gets here holds both quote kinds, so there are at least the two
  // arguments concat requires.
  joined.back() = ')';
  return joined;
}

CStdString Enclose(std::string_view pair, std::string_view text) {
  if (pair.size() < 2) return CStdString(text);
  return CStdString(std::string(1, pair[0]) + std::string(text) + pair[1]);
}

CStdString AttrName(std::string_view name) {
  return name.starts_with('@') ? CStdString(name) : CStdString("@" + std::string(name));
}

CStdString ContainsTest(std::string_view name, std::string_view value) {
  if (value.empty()) return AttrName(name);
  return "contains(" + AttrName(name) + "," + QuoteApos(value) + ")";
}

// An empty value asks for mere presence in either mode: name "Key" gives "@Key", while value "7"
// gives "@Key='7'" or, in mode 1, "contains(@Key,'7')".
CStdString AttrTest(std::string_view name, std::string_view value, int mode) {
  if (mode == 1) return ContainsTest(name, value);
  if (value.empty()) return AttrName(name);
  return AttrName(name) + "=" + QuoteApos(value);
}

CStdString AttrPredicate(std::string_view name, std::string_view value, int mode,
                         const std::vector<AttrTerm>& further) {
  constexpr std::string_view kConnectives = " or  and ";
  CStdString tests = AttrTest(name, value, mode);
  // Terms whose connective is empty or does not occur in the list are dropped. Key with value 7,
  // followed by a term " or " for Id without a value, gives "[@Key='7' or @Id]".
  for (const AttrTerm& term : further)
    if (!term.connective.empty() && kConnectives.find(term.connective) != std::string_view::npos)
      tests += std::string(term.connective) + AttrTest(term.name, term.value, term.mode);
  return Enclose("[]", tests);
}

CStdString IndexPredicate(short n) { return "[" + IntToStr(n) + "]"; }
CStdString ParentStep(std::string_view step) { return "parent::" + std::string(step); }
CStdString DescendantStep(std::string_view step) { return "descendant::" + std::string(step); }

namespace {

// A null result means no match, while a query that fails is raised through check.
com::ComPtr<IXMLDOMNode> selectOne(IXMLDOMNode* node, std::string_view query) {
  com::ComPtr<IXMLDOMNode> found;
  com::check(node->selectSingleNode(com::ComBSTR(query), found.put()), IID_IXMLDOMNode);
  return found;
}

bool isXmlName(std::string_view name) {
  const std::string text(name);
  // The copy supplies the terminator libxml2 needs, and xmlValidateName returns 0 for a valid
  // name. The second argument 0 refuses blanks around it.
  return !text.empty() && xmlValidateName(reinterpret_cast<const xmlChar*>(text.c_str()), 0) == 0;
}

}  // namespace

com::ComPtr<IXMLDOMNode> FirstDescendantElement(IXMLDOMNode* node) {
  if (node == nullptr) return nullptr;
  return selectOne(node, DescendantStep("*") + IndexPredicate(1));
}

// Collects the keys of the enclosing items, outermost first; the element's own key is not
// included. An element inside item b inside item a gives "a|b". The climb ends at the first parent
// that is not an item with a Key attribute.
CStdString KeyPathOfNode(IXMLDOMNode* element) {
  TextJoiner path("|");
  const CStdString parentItem = ParentStep("item") + AttrPredicate("Key", "", 0);
  com::ComPtr<IXMLDOMNode> current(element);
  // The assignment moves up before the body runs, so the key read is that of the parent.
  while (current && (current = selectOne(current.get(), parentItem))) {
    com::ComVariant key;
    com::check(current.as<IXMLDOMElement>()->getAttribute(com::ComBSTR("Key"), key.put()),
               IID_IXMLDOMElement);
    path.Prepend(key.toString());
  }
  return path.Text();
}

// Accepts a plain name or the form item[@Key="a"]. Read the step only after a true result, since a
// refused plain name is still stored in it.
bool ParsePathStep(std::string_view text, PathStep& step) {
  step = PathStep{};
  const std::size_t open = text.find('[');
  if (open == std::string_view::npos) {
    step.name = text;
    return isXmlName(text);
  }
  // name[@attribute="value"]
  const std::string_view name = text.substr(0, open);
  std::string_view rest = text.substr(open + 1);
  const std::size_t equals = rest.find('=');
  if (!rest.starts_with('@') || equals == std::string_view::npos || !rest.ends_with("\"]"))
    return false;
  const std::string_view attribute = rest.substr(1, equals - 1);
  // Cuts off the closing bracket: for @Key="a"] the size is 9 and equals is 4, so the 3 characters
  // "a" remain, quotes included.
  std::string_view quoted = rest.substr(equals + 1, rest.size() - equals - 2);
  // For @a="] a single quote character is left, which both starts and ends with a quote; the size
  // test refuses it.
  if (quoted.size() < 2 || !quoted.starts_with('"') || !quoted.ends_with('"')) return false;
  const std::string_view value = quoted.substr(1, quoted.size() - 2);
  if (!isXmlName(name) || !isXmlName(attribute) || value.find('"') != std::string_view::npos)
    return false;
  step.name = name;
  step.attribute = attribute;
  step.value = value;
  step.hasAttribute = true;
  return true;
}

// The views point into the path, which must outlive them. Splitting ignores quotes, and an empty
// path or a doubled slash yields an empty text that ParsePathStep refuses.
std::vector<std::string_view> PathStepTexts(std::string_view path) {
  std::vector<std::string_view> texts;
  std::size_t begin = 0;
  for (std::size_t end; (end = path.find('/', begin)) != std::string_view::npos; begin = end + 1)
    texts.push_back(path.substr(begin, end - begin));
  texts.push_back(path.substr(begin));
  return texts;
}

CStdString StepQuery(const PathStep& step) {
  if (!step.hasAttribute) return step.name;
  return step.name + "[" + AttrName(step.attribute) + "=" + QuoteApos(step.value) + "]";
}

// Attaches the new element as the last child of parent. A null argument or a refused step gives
// null and leaves the tree unchanged.
com::ComPtr<IXMLDOMElement> CreateElementForStep(std::string_view text, IXMLDOMDocument* document,
                                                 IXMLDOMNode* parent) {
  PathStep step;
  if (document == nullptr || parent == nullptr || !ParsePathStep(text, step)) return nullptr;
  com::ComPtr<IXMLDOMElement> element;
  com::check(document->createElement(com::ComBSTR(step.name), element.put()), IID_IXMLDOMDocument);
  if (step.hasAttribute)
    com::check(element->setAttribute(com::ComBSTR(step.attribute), com::ComVariant(step.value)),
               IID_IXMLDOMElement);
  com::check(parent->appendChild(element.get(), nullptr), IID_IXMLDOMNode);
  return element;
}

// Returns the node of the last step, or null when a step is refused. Elements created for earlier
// steps then remain, so check the path beforehand if that matters.
com::ComPtr<IXMLDOMNode> EnsureNodePath(IXMLDOMNode* start, std::string_view path,
                                        IXMLDOMDocument* document) {
  if (start == nullptr || path.empty()) return nullptr;
  com::ComPtr<IXMLDOMNode> current;
  CStdString walked;
  for (const std::string_view text : PathStepTexts(path)) {
    PathStep step;
    if (!ParsePathStep(text, step)) return nullptr;
    walked += StepQuery(step);
    // The query runs from start over the whole path so far, for "a/b" first "a" and then "a/b". It
    // can therefore match below a second "a" when the first one has no "b".
    com::ComPtr<IXMLDOMNode> found = selectOne(start, walked);
    if (!found) {
      found = CreateElementForStep(text, document, current ? current.get() : start);
      if (!found) return nullptr;
    }
    walked += '/';
    current = std::move(found);
  }
  return current;
}
