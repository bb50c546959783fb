#pragma once

#include <string_view>
#include <vector>

#include "com/ptr.h"
#include "data_util/XmlNode.h"
#include "shared/stdstring.h"

// Builders of the XPath expressions the data layer evaluates, and the lookups
// in the embedded pattern document built on them. Values from data are always
// quoted as XPath literals (QuoteApos), so no value can change what an
// expression selects.

// A text built from parts with a separator between non-empty parts.
class TextJoiner {
public:
  explicit TextJoiner(std::string_view separator, std::string_view text = {})
      : separator_(separator), text_(text) {}
  const CStdString& Append(std::string_view part);
  const CStdString& Prepend(std::string_view part);
  const CStdString& Text() const { return text_; }

protected:
  CStdString separator_;
  CStdString text_;
};

// A location path. Mode 1 or more starts with `first` as it is; mode 0 with
// "/" + first (absolute); a negative mode with "//" + first. `second` is then
// appended as a step.
class XPathBuilder : public TextJoiner {
public:
  XPathBuilder(std::string_view first = {}, std::string_view second = {}, int mode = 1);
  // Appends "/" + step (also to an empty path); an empty step changes nothing.
  const CStdString& AppendStep(std::string_view step);
  CStdString WithLeadingSep() const;
};

// The value as an XPath string literal: between apostrophes, between double
// quotes when it holds an apostrophe, and as a concat() of both kinds when it
// holds both.
CStdString QuoteApos(std::string_view value);
// First character of `pair` + text + second character of `pair`.
CStdString Enclose(std::string_view pair, std::string_view text);
// "@" + name, unless the name begins with "@" already.
CStdString AttrName(std::string_view name);
// contains(@name,'value'); the bare @name for an empty value.
CStdString ContainsTest(std::string_view name, std::string_view value);
// Mode 1: ContainsTest; other modes: @name='value', the bare @name for an
// empty value.
CStdString AttrTest(std::string_view name, std::string_view value, int mode);

// A further term of a predicate: connective (" or " or " and "; any other
// connective drops the term) and an AttrTest.
struct AttrTerm {
  std::string_view connective;
  std::string_view name;
  std::string_view value;
  int mode = 0;
};
// "[" + AttrTest + the accepted further terms + "]".
CStdString AttrPredicate(std::string_view name, std::string_view value, int mode,
                         const std::vector<AttrTerm>& further = {});
// "[n]".
CStdString IndexPredicate(short n);
CStdString ParentStep(std::string_view step);
CStdString DescendantStep(std::string_view step);

// The first element below the node in document order, or null.
com::ComPtr<IXMLDOMNode> FirstDescendantElement(IXMLDOMNode* node);
// The Key attributes of the "item" elements around the element, outermost
// first, joined with "|"; the element's own Key is not included.
CStdString KeyPathOfNode(IXMLDOMNode* element);

// One step of a simple path, parsed: a name alone, or name[@attribute="value"]
// (the value between double quotes, taken as it stands). False for any other
// text.
struct PathStep {
  CStdString name;
  CStdString attribute;
  CStdString value;
  bool hasAttribute = false;
};
bool ParsePathStep(std::string_view text, PathStep& step);
// The texts of a "/"-separated path's steps, empty ones included.
std::vector<std::string_view> PathStepTexts(std::string_view path);
// The XPath of a parsed step, its value quoted safely.
CStdString StepQuery(const PathStep& step);
// Creates the element a step names (with its attribute) and appends it to
// `parent`; null, creating nothing, for a step ParsePathStep refuses.
com::ComPtr<IXMLDOMElement> CreateElementForStep(std::string_view step, IXMLDOMDocument* document,
                                                 IXMLDOMNode* parent);
// Walks the "/"-separated steps below `start`, creating each element that is
// missing; the last node, or null for an empty path or a step that cannot be
// created.
com::ComPtr<IXMLDOMNode> EnsureNodePath(IXMLDOMNode* start, std::string_view path,
                                        IXMLDOMDocument* document);
