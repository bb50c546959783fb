/*
 * Checks the helpers that put XPath expressions together from parts, and those that walk or extend
 * a tree along a path. The string results are compared literally first, then run against small
 * documents to show that quoted values match exactly. The path tests compare the serialized tree
 * before and after, so an element created by mistake would show.
 */
#include <gtest/gtest.h>

#include "DataLayerTesting.h"
#include "com/com_bstr.h"
#include "data_util/XPathBuilders.h"
#include "data_util/XmlDocuments.h"

namespace {

using com::ComBSTR;
using com::ComPtr;
using data_util::testing::parsedDocument;

TEST(XPathBuilders, ExpressionsFromParts) {
  struct Case {
    CStdString built;
    const char* expected;
  };
  // An empty value turns a comparison into a test that the attribute exists, and the unknown
  // operator " xor " drops the second test altogether. XPath 1.0 has no escape for quotes, so a
  // value with both kinds is split into pieces joined by concat.
  const Case cases[] = {
      {AttrPredicate("Key", "a", 0, {{" or ", "Key", "b", 0}}), "[@Key='a' or @Key='b']"},
      {AttrPredicate("Key", "a", 0, {{" xor ", "Key", "b", 0}}), "[@Key='a']"},
      {AttrPredicate("Key", "dxf", 0), "[@Key='dxf']"},
      {AttrPredicate("Key", "", 0), "[@Key]"},
      {AttrTest("@Key", "v", 0), "@Key='v'"},
      {AttrTest("Name", "Ber", 1), "contains(@Name,'Ber')"},
      {ContainsTest("Name", ""), "@Name"},
      {XPathBuilder("", "b", 0).Text(), "/b"},
      {XPathBuilder("a", "b", -1).Text(), "//a/b"},
      {XPathBuilder("a", "b", 1).Text(), "a/b"},
      {XPathBuilder("", "", -1).Text(), "/"},
      {XPathBuilder("a", "", 1).WithLeadingSep(), "/a"},
      {IndexPredicate(1), "[1]"},
      {ParentStep("item"), "parent::item"},
      {DescendantStep("*"), "descendant::*"},
      {Enclose("[]x", "y"), "[y]"},
      {QuoteApos("N1"), "'N1'"},
      {QuoteApos("it's"), "\"it's\""},
      {QuoteApos("a'b\"c'"), "concat('a',\"'\",'b\"c',\"'\")"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, c.built);
  // Prepending the empty string adds neither text nor separator, so the joined result has three
  // parts and two bars.
  TextJoiner joiner("|");
  joiner.Prepend("a");
  joiner.Prepend("");
  joiner.Prepend("b");
  EXPECT_EQ("b|a|c", joiner.Append("c"));
}

TEST(XPathBuilders, ValuesWithBothQuoteKindsAreFoundExactly) {
  // The third key is the part of the first one before its apostrophe, so quoting that cut the
  // value there would find the wrong element.
  const auto document = parsedDocument(
      "<r><e Key=\"a'b&quot;c\">hit</e><e Key=\"x\">other</e><e Key=\"a\">prefix</e></r>");
  for (const char* value : {"a'b\"c", "x"}) {
    ComPtr<IXMLDOMNodeList> nodes;
    ASSERT_EQ(S_OK, document->selectNodes(ComBSTR("/r/e" + AttrPredicate("Key", value, 0)), nodes.put()));
    LONG count = 0;
    nodes->get_length(&count);
    EXPECT_EQ(1, count) << value;
  }
  ComPtr<IXMLDOMNodeList> none;
  // Pasted between apostrophes this value would become a condition that is true for every e. Taken
  // as a plain string it equals no key, so nothing is found.
  ASSERT_EQ(S_OK, document->selectNodes(ComBSTR("/r/e" + AttrPredicate("Key", "' or '1'='1", 0)), none.put()));
  LONG count = -1;
  none->get_length(&count);
  EXPECT_EQ(0, count);
}

TEST(XPathBuilders, KeyPathOfNodeJoinsEnclosingItemKeysOutermostFirst) {
  const auto document = parsedDocument("<r><item Key='b'><item Key='a'><leaf Key='own'/></item></item></r>");
  ComPtr<IXMLDOMNode> leaf, root;
  document->selectSingleNode(ComBSTR("//leaf"), leaf.put());
  document->selectSingleNode(ComBSTR("/r"), root.put());
  // Only the keys of the enclosing item elements count; the leaf's own key is left out.
  EXPECT_EQ("b|a", KeyPathOfNode(leaf.get()));
  EXPECT_EQ("", KeyPathOfNode(root.get()));
  ComBSTR name;
  FirstDescendantElement(root.get())->get_nodeName(name.put());
  EXPECT_EQ("item", name.str());
}

TEST(XPathBuilders, EnsureNodePathCreatesOnlyWhatIsMissing) {
  const auto document = parsedDocument("<settings/>");
  ComPtr<IXMLDOMNode> root;
  document->selectSingleNode(ComBSTR("/settings"), root.put());
  const auto made = EnsureNodePath(root.get(), "a/b[@Key=\"x\"]", document.get());
  ASSERT_TRUE(made);
  // The second call must find the nodes the first one made, so the tree below has a single a with
  // a single b.
  const auto again = EnsureNodePath(root.get(), "a/b[@Key=\"x\"]", document.get());
  ComBSTR xml;
  root->get_xml(xml.put());
  EXPECT_EQ("<settings><a><b Key=\"x\"/></a></settings>", xml.str());
  ComBSTR madeXml, againXml;
  made->get_xml(madeXml.put());
  again->get_xml(againXml.put());
  EXPECT_EQ(madeXml.str(), againXml.str());

  // Only plain names and Key="..." predicates in double quotes can be created. Positions,
  // apostrophes, an empty last step, a stray quote and invalid names are refused, and the final
  // comparison shows that no step was added on the way.
  for (const char* refused : {"", "b[2]", "b[@Key='x']", "a/", "b[@Key=\"x\"y\"]", "bad name"})
    EXPECT_FALSE(EnsureNodePath(root.get(), refused, document.get())) << refused;
  EXPECT_FALSE(CreateElementForStep("b[2]", document.get(), root.get()));
  root->get_xml(xml.put());
  EXPECT_EQ("<settings><a><b Key=\"x\"/></a></settings>", xml.str());
}

}  // namespace
