#include <gtest/gtest.h>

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

ComPtr<IXMLDOMNode> select(IXMLDOMNode* node, const char* query) {
  ComPtr<IXMLDOMNode> found;
  EXPECT_TRUE(SUCCEEDED(node->selectSingleNode(ComBSTR(query), found.put()))) << query;
  return found;
}

TEST(XmlDom, SelectsWithTheXslPrefixBoundAndReportsBadExpressions) {
  const auto document = parsedDocument(
      "<xsl:stylesheet xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
      "<xsl:template name='a'/><xsl:template name='b'/></xsl:stylesheet>");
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
  EXPECT_FALSE(select(document.get(), "//namespace::*"));
  const auto attribute = select(document.get(), "//xsl:template/@name");
  ASSERT_TRUE(attribute);
  ComBSTR value;
  attribute->get_text(value.put());
  EXPECT_EQ("a", value.str());
  ComPtr<IXMLDOMNode> none;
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
  EXPECT_EQ(S_FALSE, document->get_documentElement(root.put()));
}

TEST(XmlDom, ExternalEntitiesAreNotRead) {
  const auto document = parsedDocument(
      "<!DOCTYPE a [<!ENTITY secret SYSTEM 'file:///etc/passwd'>]><a>&secret;</a>");
  ComBSTR text;
  document->get_text(text.put());
  EXPECT_EQ(std::string::npos, text.str().find("root:"));
}

TEST(XmlDom, BuildsEditsAndClonesTreesWithTextTakenLiterally) {
  const auto document = NewXMLDocument();
  ComPtr<IXMLDOMElement> root, child;
  ASSERT_EQ(S_OK, document->createElement(ComBSTR("root"), root.put()));
  ASSERT_EQ(S_OK, document->appendChild(root.get(), nullptr));
  ASSERT_EQ(S_OK, document->createElement(ComBSTR("child"), child.put()));
  ASSERT_EQ(S_OK, root->appendChild(child.get(), nullptr));
  EXPECT_EQ(S_OK, child->put_text(ComBSTR("a<b & 'c'")));
  EXPECT_EQ(S_OK, child->setAttribute(ComBSTR("Key"), com::ComVariant("x\"y")));
  EXPECT_EQ("<root><child Key=\"x&quot;y\">a&lt;b &amp; 'c'</child></root>", xmlOf(root.get()));
  ComPtr<IXMLDOMElement> refused;
  EXPECT_EQ(E_INVALIDARG, document->createElement(ComBSTR("bad name"), refused.put()));
  EXPECT_EQ(E_INVALIDARG, child->appendChild(root.get(), nullptr));  // its own ancestor

  ComPtr<IXMLDOMNode> clone;
  ASSERT_EQ(S_OK, root->cloneNode(VARIANT_TRUE, clone.put()));
  ComPtr<IXMLDOMNode> removed;
  const auto first = select(root.get(), "child");
  ASSERT_EQ(S_OK, root->removeChild(first.get(), removed.put()));
  EXPECT_EQ("<root/>", xmlOf(root.get()));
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
  EXPECT_EQ(E_INVALIDARG, root->insertBefore(child.get(), select(root.get(), "other/leaf").get(), nullptr));
}

TEST(XmlDom, NodesOutliveTheirDocumentObjectAndItsReloading) {
  ComPtr<IXMLDOMNode> kept;
  {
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
  record->put_Field(ComBSTR("data"), VariantFromObject(document.get()));
  EXPECT_EQ(KIND_NODE, DispatchKind(document.get()));
  EXPECT_TRUE(ElementFromObject(select(document.get(), "/a").get()));
  const auto copy = CopyObject(record.get()).as<IBrevic>();
  EXPECT_EQ(VT_UNKNOWN, data_util::testing::field(copy.get(), "data").vt);
}

}  // namespace
