/*
 * Pins down the behaviour of the XML document objects: queries, parse errors, limits on expansion
 * and nesting, editing, and the lifetime of nodes. Documents come from text through a helper, from
 * files, or are built node by node. Loading reports a bad document through its flag and the parse
 * error while the call itself still returns S_OK, so the tests check these separately. Edits are
 * judged by serializing the tree afterwards, which shows content, order and escaping at once.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <string_view>

#include "DataLayerTesting.h"
#include "com/com_bstr.h"
#include "data_util/BrevicObjects.h"
#include "data_util/TreeCopy.h"
#include "data_util/XmlDocuments.h"

namespace {

using com::ComBSTR;
using com::ComPtr;
using data_util::testing::parsedDocument;
using data_util::testing::xmlOf;

// A query without a match returns a null pointer and does not fail the test, since SUCCEEDED
// accepts S_FALSE as well as S_OK. Only a failing HRESULT is reported, so callers must check the
// pointer themselves.
ComPtr<IXMLDOMNode> select(IXMLDOMNode* node, const char* query) {
  ComPtr<IXMLDOMNode> found;
  EXPECT_TRUE(SUCCEEDED(node->selectSingleNode(ComBSTR(query), found.put()))) << query;
  return found;
}

TEST(XmlDom, SelectsWithTheXslPrefixBoundAndReportsBadExpressions) {
  const auto document = parsedDocument(
      "<xsl:stylesheet xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:template name='a'/><xsl:template name='b'/></xsl:stylesheet>");
  // The query uses the xsl prefix without the test registering it anywhere.
  const auto second = select(document.get(), "/xsl:stylesheet/xsl:template[@name='b']");
  ASSERT_TRUE(second);
  ComBSTR name;
  second->get_nodeName(name.put());
  EXPECT_EQ("xsl:template", name.str());
  ComPtr<IXMLDOMNodeList> all;
  ASSERT_EQ(S_OK, document->selectNodes(ComBSTR("//xsl:template"), all.put()));
  LONG count = 0;
  all->get_length(&count);
  EXPECT_EQ(2, count);
  EXPECT_FALSE(select(document.get(), "//missing"));
  // Every element has at least the xml namespace in scope, so this axis does match something, yet
  // the result must be null and not a node.
  EXPECT_FALSE(select(document.get(), "//namespace::*"));
  // Both templates have a name; a single selection gives the first in document order, hence "a".
  const auto attribute = select(document.get(), "//xsl:template/@name");
  ASSERT_TRUE(attribute);
  ComBSTR value;
  attribute->get_text(value.put());
  EXPECT_EQ("a", value.str());
  ComPtr<IXMLDOMNode> none;
  // The first expression has an unclosed string and does not compile. The second is valid but
  // yields a number instead of nodes, and is an error just the same.
  EXPECT_EQ(E_FAIL, document->selectSingleNode(ComBSTR("//a[@b='"), none.put()));
  EXPECT_EQ(E_FAIL, document->selectSingleNode(ComBSTR("count(//a)"), none.put()));
}

TEST(XmlDom, ParseErrorsTellLineAndReasonAndEmptyTheDocument) {
  auto document = parsedDocument("<a/>");
  VARIANT_BOOL ok = VARIANT_TRUE;
  ASSERT_EQ(S_OK, document->loadXML(ComBSTR("<a>\n<b></a>"), &ok));
  EXPECT_EQ(VARIANT_FALSE, ok);
  LONG line = 0;
  ComBSTR reason;
  document->get_parseError(&line, reason.put());
  EXPECT_EQ(2, line);
  EXPECT_FALSE(reason.str().empty());
  ComPtr<IXMLDOMElement> root;
  // The earlier content is gone as well: a failed load leaves no root element, not the old <a/>.
  EXPECT_EQ(S_FALSE, document->get_documentElement(root.put()));
}

TEST(XmlDom, ExternalEntitiesAreNotRead) {
  const auto document = parsedDocument(
      "<!DOCTYPE a [<!ENTITY secret SYSTEM 'file:///etc/passwd'>]><a>&secret;</a>");
  ComBSTR text;
  document->get_text(text.put());
  // Entries of that file start with the user name and a colon on Unix systems, so finding "root:"
  // would mean the entity had been read.
  EXPECT_EQ(std::string::npos, text.str().find("root:"));
}

std::string repeated(std::string_view part, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += part;
  return text;
}

// Ten entities, each naming the one before ten times: the last expands to
// 10^9 words. `use` ends the document.
std::string laughs(std::string_view use) {
  // Each declaration holds ten references of four characters, so the whole document stays below a
  // kilobyte while &l9; stands for about 3 GB of text.
  std::string text = "<!DOCTYPE r [<!ENTITY l0 'lol'>";
  for (int i = 1; i < 10; ++i)
    text += "<!ENTITY l" + std::to_string(i) + " '" + repeated("&l" + std::to_string(i - 1) + ";", 10) + "'>";
  return text + "]>" + std::string(use);
}

struct RefusedDocument {
  const char* what;
  std::string text;
  const char* reason;  // a part of the parse error's reason
};

// Each would take gigabytes or hours to read (or to read the text of); each
// is refused whole, at once, whether parsed from text or from a file.
TEST(XmlDom, EntityExpansionAndNestingAreBoundedInTextAndFiles) {
  // Wide instead of deep: 20,000 uses of 100,000 characters make 2 x 10^9 characters, and 2,000
  // uses in attributes make 2 x 10^8, without any entity naming another.
  const std::string wideEntity = "<!DOCTYPE r [<!ENTITY e '" + std::string(100000, 'x') + "'>]>";
  const std::string parameterLaughs =
      "<!DOCTYPE r [<!ENTITY % p0 '<!ENTITY x \"y\">'>" + [] {
        // The percent sign is written as &#37; because a parameter entity reference may not stand
        // inside an entity value of the internal subset. The character reference turns into % when
        // the declaration is read, so %p9; then leads through ten uses of p8 and so on down to p0.
        std::string declarations;
        for (int i = 1; i < 10; ++i)
          declarations += "<!ENTITY % p" + std::to_string(i) + " '" +
                          repeated("&#37;p" + std::to_string(i - 1) + ";", 10) + "'>";
        return declarations;
      }() + "%p9;]><r/>";
  const RefusedDocument cases[] = {
      {"an entity of 100,000 characters used 20,000 times", wideEntity + "<r>" + repeated("&e;", 20000) + "</r>",
       "expand to more than"},
      {"the same entity in 2,000 attribute values", wideEntity + "<r>" + repeated("<a v='&e;'/>", 2000) + "</r>",
       "expand to more than"},
      {"nested entities in the text", laughs("<r>&l9;</r>"), "expand to more than"},
      {"nested entities in an attribute", laughs("<r a='&l9;'/>"), "expand to more than"},
      {"nested parameter entities", parameterLaughs, "expand to more than"},
      {"elements nested 300 deep", repeated("<a>", 300) + repeated("</a>", 300), "nested more than 256 deep"},
  };
  const data_util::testing::TempFolder folder;
  const std::string file = (folder.path() / "refused.xml").string();
  for (const RefusedDocument& refused : cases) {
    // Opening the stream truncates the file, so each case replaces the one before, and the stream
    // closes at the end of the statement, before load reads the file.
    std::ofstream(file, std::ios::binary) << refused.text;
    for (const bool fromFile : {false, true}) {
      SCOPED_TRACE(std::string(refused.what) + (fromFile ? " (file)" : " (text)"));
      // A new document for each round, so that neither the error nor the text checked below can
      // come from an earlier case.
      const auto document = NewXMLDocument();
      VARIANT_BOOL ok = VARIANT_TRUE;
      ASSERT_EQ(S_OK, fromFile ? document->load(ComBSTR(file), &ok) : document->loadXML(ComBSTR(refused.text), &ok));
      EXPECT_EQ(VARIANT_FALSE, ok);
      LONG line = 0;
      ComBSTR reason;
      document->get_parseError(&line, reason.put());
      EXPECT_NE(std::string::npos, reason.str().find(refused.reason)) << reason.str();
      ComBSTR text;
      // Refused whole means that no part read before the limit was reached stays in the document.
      document->get_text(text.put());
      EXPECT_EQ("", text.str());
    }
  }
}

// Past libxml2's default limits (10 MB of input, a text of 10 MB), and
// entities used within the bounds, expanded where they stand.
TEST(XmlDom, LargeDocumentsAndModestEntitiesRead) {
  const std::string longText(11'000'000, 'z');
  const auto document = parsedDocument(("<r><a>" + longText + "</a><b/></r>").c_str());
  ComBSTR text;
  ASSERT_EQ(S_OK, select(document.get(), "/r/a")->get_text(text.put()));
  EXPECT_EQ(longText.size(), text.length());
  // Finding the element after the long text shows that reading went on past it to the end.
  EXPECT_TRUE(select(document.get(), "/r/b"));

  // The entity s names w twice and so becomes "word word". Both the 1,000 uses in the text and the
  // one in the attribute must be expanded through these two levels.
  const auto entities = parsedDocument(
      ("<!DOCTYPE r [<!ENTITY w 'word'><!ENTITY s '&w; &w;'>]><r a='&s;'>" + repeated("&s;.", 1000) + "</r>").c_str());
  ComBSTR expanded;
  entities->get_text(expanded.put());
  EXPECT_EQ(repeated("word word.", 1000), expanded.str());
  const auto attribute = select(entities.get(), "/r/@a");
  ASSERT_TRUE(attribute);
  ComBSTR value;
  attribute->get_text(value.put());
  EXPECT_EQ("word word", value.str());
}

TEST(XmlDom, BuildsEditsAndClonesTreesWithTextTakenLiterally) {
  const auto document = NewXMLDocument();
  ComPtr<IXMLDOMElement> root, child;
  ASSERT_EQ(S_OK, document->createElement(ComBSTR("root"), root.put()));
  ASSERT_EQ(S_OK, document->appendChild(root.get(), nullptr));
  ASSERT_EQ(S_OK, document->createElement(ComBSTR("child"), child.put()));
  ASSERT_EQ(S_OK, root->appendChild(child.get(), nullptr));
  // Text and attribute values are passed unescaped. Serializing escapes < and & in the text, and
  // the double quote in the attribute, while the apostrophes stay as they are.
  EXPECT_EQ(S_OK, child->put_text(ComBSTR("a<b & 'c'")));
  EXPECT_EQ(S_OK, child->setAttribute(ComBSTR("Key"), com::ComVariant("x\"y")));
  EXPECT_EQ("<root><child Key=\"x&quot;y\">a&lt;b &amp; 'c'</child></root>", xmlOf(root.get()));
  ComPtr<IXMLDOMElement> refused;
  EXPECT_EQ(E_INVALIDARG, document->createElement(ComBSTR("bad name"), refused.put()));
  // Appending the root below its own child would close the tree into a cycle.
  EXPECT_EQ(E_INVALIDARG, child->appendChild(root.get(), nullptr));  // its own ancestor

  ComPtr<IXMLDOMNode> clone;
  // The deep copy is taken before the child is removed, so its unchanged serialization further
  // down shows that it shares nothing with the original tree.
  ASSERT_EQ(S_OK, root->cloneNode(VARIANT_TRUE, clone.put()));
  ComPtr<IXMLDOMNode> removed;
  const auto first = select(root.get(), "child");
  ASSERT_EQ(S_OK, root->removeChild(first.get(), removed.put()));
  EXPECT_EQ("<root/>", xmlOf(root.get()));
  // The node still exists but is no longer a child of root, so removing it a second time is an
  // invalid argument.
  EXPECT_EQ(E_INVALIDARG, root->removeChild(first.get(), nullptr));
  EXPECT_EQ("<root><child Key=\"x&quot;y\">a&lt;b &amp; 'c'</child></root>", xmlOf(clone.get()));

  // A node of another document is copied in.
  const auto other = parsedDocument("<other><leaf/></other>");
  ASSERT_EQ(S_OK, root->appendChild(select(other.get(), "/other/leaf").get(), nullptr));
  EXPECT_EQ("<root><leaf/></root>", xmlOf(root.get()));
  EXPECT_TRUE(select(other.get(), "/other/leaf"));

  // Inserting goes before a child of the node, and nowhere else.
  const auto leaf = select(root.get(), "leaf");
  ASSERT_EQ(S_OK, root->insertBefore(select(other.get(), "/other").get(), leaf.get(), nullptr));
  EXPECT_EQ("<root><other><leaf/></other><leaf/></root>", xmlOf(root.get()));
  // The reference node lies inside root but is a grandchild, and only a direct child can mark the
  // place to insert.
  EXPECT_EQ(E_INVALIDARG, root->insertBefore(child.get(), select(root.get(), "other/leaf").get(), nullptr));
}

TEST(XmlDom, NodesOutliveTheirDocumentObjectAndItsReloading) {
  ComPtr<IXMLDOMNode> kept;
  {
    // Reloading replaces the content of the document and the end of the block drops the pointer to
    // it. The node taken earlier must keep its text and its whole old tree, parent included,
    // through both.
    auto document = parsedDocument("<a><b>text</b></a>");
    kept = select(document.get(), "/a/b");
    VARIANT_BOOL ok = VARIANT_FALSE;
    document->loadXML(ComBSTR("<c/>"), &ok);
  }
  ComBSTR text;
  kept->get_text(text.put());
  EXPECT_EQ("text", text.str());
  ComPtr<IXMLDOMNode> parent;
  ASSERT_EQ(S_OK, kept->get_parentNode(parent.put()));
  EXPECT_EQ("<a><b>text</b></a>", xmlOf(parent.get()));
}

using XmlNodesInRecords = data_util::testing::WithBrevicModule;

TEST_F(XmlNodesInRecords, AreNodesToTheRecordHelpers) {
  const auto document = parsedDocument("<a/>");
  const auto record = CreateBrevic();
  // The document is stored in the record as an object, and the copied record must still hold an
  // object there, not its text.
  record->put_Field(ComBSTR("data"), VariantFromObject(document.get()));
  EXPECT_EQ(KIND_NODE, DispatchKind(document.get()));
  EXPECT_TRUE(ElementFromObject(select(document.get(), "/a").get()));
  const auto copy = CopyObject(record.get()).as<IBrevic>();
  EXPECT_EQ(VT_UNKNOWN, data_util::testing::field(copy.get(), "data").vt);
}

}  // namespace
