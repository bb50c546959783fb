/*
 * Checks the conversion between records and HTML tables by XSLT, from putting the stylesheets
 * together to loading saved objects. StylesheetBuilder joins a main stylesheet with its parts and
 * with files from a folder, XslProcessor compiles and runs the result under limits on file access,
 * and DocumentProcessor picks the direction from the kind of document it is given. Many tests
 * transform a document in place, query it with XPath, then transform it again and compare with the
 * start. The trace stream is global, so the test that replaces it has to put it back.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "DataLayerTesting.h"
#include "data_util/BrevicObjects.h"
#include "data_util/BrevicXml.h"
#include "data_util/DocumentProcessor.h"
#include "data_util/ImageItem.h"
#include "data_util/PatternDocument.h"
#include "data_util/Stylesheets.h"
#include "data_util/XmlDocuments.h"
#include "data_util/XslProcessor.h"
#include "shared/util_trace.h"

namespace {

namespace fs = std::filesystem;
using namespace data_util::testing;
using com::ComPtr;
using com::ComVariant;

using Stylesheets = data_util::testing::WithBrevicModule;

// The namespace declaration that the inline stylesheets share; without it their xsl prefix would
// be unbound.
constexpr const char* kXsl = "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\"";

// The temporary stream closes the file at the end of the statement, so the code under test finds
// the complete text.
void writeFile(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }

// A parse error is recorded as a failure but the document is still returned, so a mistyped input
// shows up here first and not just in a later check.
ComPtr<IXMLDOMDocument> documentOf(const std::string& xml) {
  const auto document = NewXMLDocument();
  EXPECT_TRUE(LoadXML(document.get(), xml));
  return document;
}

// The XML form of an object. Comparing two such forms as strings is how the round-trip tests
// decide that two records are equal.
ComPtr<IXMLDOMDocument> formOf(IUnknown* object) {
  const auto document = NewXMLDocument();
  _WriteXMLNodeFromBrevic(document.get(), object, nullptr, std::nullopt, true);
  return document;
}

// Texts of the nodes a query finds, in document order. An element's text joins all the text below
// it, so a row with the cells R and 10 gives "R10". A faulty query throws, while one without
// matches gives an empty vector.
std::vector<std::string> texts(IXMLDOMNode* node, const char* query) {
  std::vector<std::string> found;
  ComPtr<IXMLDOMNodeList> list;
  com::check(node->selectNodes(com::ComBSTR(query), list.put()));
  LONG length = 0;
  list->get_length(&length);
  for (LONG i = 0; i < length; ++i) {
    ComPtr<IXMLDOMNode> item;
    list->get_item(i, item.put());
    com::ComBSTR text;
    item->get_text(text.put());
    found.push_back(text.str());
  }
  return found;
}

std::string transformed(IXMLDOMDocument* document, short depth = 0) {
  const auto result = DocumentProcessor().TransformDepth(document, depth, "");
  // A failed transformation becomes a readable marker, so the calling test fails on its comparison
  // instead of using a null document.
  return result ? xmlOf(result.get()) : std::string("(failed)");
}

TEST(StylesheetBuilder, TransformIncludesItsPartsAndTracesWhereEachCameFrom) {
  std::ostringstream output;
  TraceStream stream(&output);
  // The global stream is swapped for a local one. It must be restored before this function ends,
  // or the global pointer would refer to a destroyed object.
  TraceStream* previous = std::exchange(GetTraceStream(), &stream);
  const StylesheetBuilder builder(IDR_TRANSFORM, "");
  // Anything still buffered has to reach the string before it is read below.
  stream.Flush();
  GetTraceStream() = previous;

  const std::string trace = output.str();
  EXPECT_NE(std::string::npos, trace.find("Stylesheet for transform")) << trace;
  for (const char* line : {"transform.xsl loaded from 10004", "transform_dxf.xsl included from 10010",
                           "transform_bern.xsl included from 10011", "transform_rect.xsl included from 10012"})
    EXPECT_NE(std::string::npos, trace.find(line)) << line << " in\n" << trace;
  // The included templates stand in the document; no include is left.
  ASSERT_TRUE(builder.Document());
  // The first query shows that the include elements are gone, the second that an included template
  // now stands directly under the root, exactly once.
  EXPECT_TRUE(texts(builder.Document().get(), "//xsl:include").empty());
  EXPECT_EQ(1u, texts(builder.Document().get(), "/xsl:stylesheet/xsl:template[@mode='Rect' and @match='table']").size());
}

// A merged mode goes in front of the branches already there. As xsl:choose takes the first branch
// that holds, the mode merged last is tried first: Center, then Rect, then bern.
TEST(StylesheetBuilder, MergedExtractModesAreTriedFirstInReverseOrderOfMerging) {
  const StylesheetBuilder builder(IDR_EXTRACT, "");
  ASSERT_TRUE(builder.Document());
  ComPtr<IXMLDOMNodeList> whens;
  com::check(builder.Document()->selectNodes(
      com::ComBSTR("/xsl:stylesheet/xsl:template[@match='table']/xsl:choose/xsl:when/@test"), whens.put()));
  // The [1] limits the query to the first template for tables, so branches of other templates do
  // not mix into the order.
  const auto tests = texts(builder.Document().get(),
                           "/xsl:stylesheet/xsl:template[@match='table'][1]/xsl:choose/xsl:when/@test");
  ASSERT_GE(tests.size(), 4u);
  EXPECT_EQ("$type = 'Center'", tests[0]);
  EXPECT_EQ("$type = 'Rect'", tests[1]);
  EXPECT_EQ("$type = 'bern'", tests[2]);
  EXPECT_NE(std::string::npos, builder.TraceText().find("extract_bern.xsl merged from 10013"));
  EXPECT_NE(std::string::npos, builder.TraceText().find("extract_rect.xsl merged from 10016"));
}

// An unknown id shows in two ways: the builder just has no document, while NewProcessor throws.
TEST(StylesheetBuilder, EveryStylesheetCompilesAndOtherIdsGiveNone) {
  for (const int id : {IDR_SELECT, IDR_EXTRACT, IDR_MODIFY, IDR_TRANSFORM})
    EXPECT_NO_THROW(NewProcessor(id, "")) << id;
  EXPECT_FALSE(StylesheetBuilder(IDR_SETTINGS + 1000, "").Document());
  EXPECT_THROW(NewProcessor(IDR_SETTINGS + 1000, ""), com::ComError);
}

TEST(StylesheetBuilder, AFolderFileReplacesTheEmbeddedTemplateOfItsName) {
  TempFolder folder;
  const fs::path replacement = folder.path() / "transform_dxf.xsl";
  // The replacement writes an element that serves as a marker, so the output tells whether this
  // template ran.
  writeFile(replacement, std::string("<xsl:stylesheet version=\"1.0\" ") + kXsl +
                             "><xsl:template match=\"Brevics\" mode=\"dxf\"><replaced/></xsl:template>"
                             "</xsl:stylesheet>");
  const StylesheetBuilder builder(IDR_TRANSFORM, folder.path().string());
  const std::string trace = std::string(builder.TraceText());
  EXPECT_NE(std::string::npos, trace.find(replacement.string() + " loaded")) << trace;
  // The embedded part must not be loaded as well, or two templates would compete for the same
  // match and mode.
  EXPECT_EQ(std::string::npos, trace.find("from 10010")) << trace;

  // Its template is the one that runs.
  XslProcessor processor(builder.Document().get());
  AddProcessorParam(processor, "depth", ComVariant(0));
  const auto result = TransformNode(documentOf("<Brevics Type=\"dxf\"/>").get(), processor, nullptr, "test");
  ASSERT_TRUE(result);
  EXPECT_NE(std::string::npos, xmlOf(result.get()).find("<replaced")) << xmlOf(result.get());
}

// Stylesheets may neither write files nor read documents by path. Both attempts must make the
// whole run fail, not just give empty output. The one document() call that succeeds here names
// pattern.xml, which the program serves itself.
TEST(XslProcessor, RefusesWritingFilesAndReadingOtherDocuments) {
  TempFolder folder;
  const fs::path secret = folder.path() / "secret.xml";
  writeFile(secret, "<secret>hidden</secret>");
  const fs::path written = folder.path() / "written.xml";
  const std::string head = std::string("<xsl:stylesheet version=\"1.0\" ") + kXsl +
                           " xmlns:exsl=\"http://exslt.org/common\" extension-element-prefixes=\"exsl\">"
                           "<xsl:template match=\"/\">";
  const std::string tail = "</xsl:template></xsl:stylesheet>";
  // Uses the EXSLT document element, which would create the file if the processor allowed it.
  const std::string writes = "<exsl:document href=\"" + written.string() + "\"><x/></exsl:document><done/>";
  const std::string reads = "<out><xsl:value-of select=\"document('" + secret.string() + "')\"/></out>";
  const std::string served = "<out><xsl:value-of select=\"count(document('pattern.xml')/patterns/pattern)\"/></out>";

  const auto input = documentOf("<in/>");
  for (const std::string& body : {writes, reads}) {
    XslProcessor processor(documentOf(head + body + tail).get());
    EXPECT_FALSE(RunProcessor(processor, input.get())) << body;
    // A failed run may leave partial output, so that is searched for the file's text too.
    EXPECT_EQ(std::string::npos, processor.Output().find("hidden"));
  }
  EXPECT_FALSE(fs::exists(written));

  XslProcessor allowed(documentOf(head + served + tail).get());
  ASSERT_TRUE(RunProcessor(allowed, input.get()));
  const auto patterns = SelectNodeList(LoadPatternDoc().get(), "/patterns/pattern");
  ASSERT_FALSE(patterns.empty());
  // Counting the patterns in the stylesheet and in the directly loaded document must agree, which
  // shows that the served document is the same one.
  EXPECT_EQ("<out>" + std::to_string(patterns.size()) + "</out>", allowed.Output());
}

TEST(XslProcessor, AMergedFolderStylesheetRunsConfinedToo) {
  TempFolder folder;
  const fs::path secret = folder.path() / "secret.xml";
  writeFile(secret, "<secret>hidden</secret>");
  // The stylesheet comes from the folder and not from a string, so this covers the path through
  // the builder. Its priority of 10 puts the template ahead of root templates with a lower one, so
  // the document() call is reached.
  writeFile(folder.path() / "transform_more.xsl",
            std::string("<xsl:stylesheet version=\"1.0\" ") + kXsl +
                "><xsl:template match=\"/\" priority=\"10\"><out><xsl:value-of select=\"document('" +
                secret.string() + "')\"/></out></xsl:template></xsl:stylesheet>");
  const auto processor = NewProcessor(IDR_TRANSFORM, folder.path().string());
  EXPECT_FALSE(RunProcessor(*processor, documentOf("<Brevic/>").get())) << processor->Output();
}

TEST(XslProcessor, ABrokenStylesheetDoesNotCompile) {
  // "((" is no valid XPath expression. The error surfaces in the constructor, so a processor that
  // exists has a compiled stylesheet.
  EXPECT_THROW(XslProcessor(documentOf(std::string("<xsl:stylesheet version=\"1.0\" ") + kXsl +
                                       "><xsl:template match=\"/\"><xsl:value-of select=\"((\"/>"
                                       "</xsl:template></xsl:stylesheet>").get()),
               com::ComError);
}

TEST(DocumentProcessor, ElementKindByTheFirstElement) {
  DocumentProcessor processor;
  // Positive kinds are the XML forms, 1 for a record and 2 for a collection. Negative ones are the
  // HTML forms, -1 for a table and -2 for a DIV. Any other root, such as html, gives 0.
  const std::pair<const char*, int> cases[] = {
      {"<Brevic/>", 1}, {"<Brevics><Brevic/></Brevics>", 2}, {"<table/>", -1}, {"<DIV><table/></DIV>", -2},
      {"<html/>", 0}};
  for (const auto& [xml, kind] : cases) EXPECT_EQ(kind, processor.ElementKind(documentOf(xml).get())) << xml;
  // Selector 3 returns the Key attribute, not the Id.
  EXPECT_EQ("R1", processor.ExtractInfo(documentOf("<table Key=\"R1\" Id=\"7\"/>").get(), 3));
}

// Depth 0 converts all levels, so the child record becomes a table nested in the value cell of its
// row. The second call finds a table in the same document and therefore goes the other way.
TEST_F(Stylesheets, DepthZeroTurnsARecordIntoAKeyValueTableAndBack) {
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("S1"));
  setField(record.get(), "X1", ComVariant(1.5));
  setField(record.get(), "count", ComVariant(7));
  setField(NewChildItem(record.get(), "ErrorEllipse").get(), "Major", ComVariant(0.002));
  const auto document = formOf(record.get());
  const std::string original = xmlOf(document.get());

  DocumentProcessor processor;
  ASSERT_TRUE(processor.TransformDepth(document.get(), 0, ""));
  // The result has replaced the content of the document that was passed in; the later queries rely
  // on this.
  EXPECT_EQ(-1, processor.ElementKind(document.get()));
  EXPECT_EQ((std::vector<std::string>{"Key", "Value"}), texts(document.get(), "/table/tr[1]/th"));
  EXPECT_EQ((std::vector<std::string>{"X1", "1.5"}), texts(document.get(), "/table/tr[td[1]='X1']/td"));
  EXPECT_EQ(1u, texts(document.get(), "/table/tr[td[1]='ErrorEllipse']/td[2]/table[@Key='ErrorEllipse']").size());

  ASSERT_TRUE(processor.TransformDepth(document.get(), 0, ""));
  const auto back = CreateBrevic();
  ReadBrevicFromXML(document.get(), back.get());
  // The string is equal only if names, types, nesting and order of the fields all survive both
  // directions.
  EXPECT_EQ(original, xmlOf(formOf(back.get()).get()));
}

// With depth 1 the outer record becomes a table, but the inner one stays a Brevic element inside
// it.
TEST_F(Stylesheets, DepthOneConvertsOnlyTheOuterCarrier) {
  const auto record = CreateBrevic();
  setField(NewChildItem(record.get(), "inner").get(), "a", ComVariant(1));
  const std::string html = transformed(formOf(record.get()).get(), 1);
  EXPECT_NE(std::string::npos, html.find("<table")) << html;
  EXPECT_NE(std::string::npos, html.find("<Brevic Key=\"inner\">")) << html;
}

TEST_F(Stylesheets, ProcessTransformsTheCarrierOfTheIdIntoARecord) {
  const auto document = documentOf(
      "<DIV><table Id=\"t1\" Key=\"A\"><tr><th>Key</th><th>Value</th></tr><tr><td>a</td><td>1</td></tr></table>"
      "<table Id=\"t2\" Key=\"B\"><tr><th>Key</th><th>Value</th></tr><tr><td>b</td><td>2</td></tr></table></DIV>");
  // The document holds two tables, and the id "t2" selects the second. The record must have the
  // field b and none from the first table.
  const ComVariant value = DocumentProcessor().Process(document.get(), true, 0, ComVariant("t2"));
  const auto record = ObjectFromVariant<IUnknown>(value).as<IBrevic>();
  ASSERT_TRUE(record);
  EXPECT_EQ("2", field(record.get(), "b").toString());
  EXPECT_FALSE(hasField(record.get(), "a"));

  // A record written and transformed in one step.
  const auto written = CreateBrevic();
  setField(written.get(), "name", ComVariant("S1"));
  const auto table = ProcessDocument(written.get(), *NewProcessor(IDR_TRANSFORM, ""));
  ASSERT_TRUE(table);
  EXPECT_EQ((std::vector<std::string>{"name", "S1"}), texts(table.get(), "/table/tr[td]/td"));
}

TEST(DocumentProcessor, ExtractAndModifyWorkOnTableRows) {
  const auto table = documentOf(
      "<table Type=\"Rect\"><tr><th>Key</th><th>left</th></tr><tr><td>R</td><td>10</td></tr>"
      "<tr><td>S</td><td>20</td></tr></table>");
  // The merged "Rect" mode numbers body lines by row, the header being 1.
  const auto extract = NewProcessor(IDR_EXTRACT, "");
  // Selects what the stylesheet puts out; here the lines of the table body as plain text.
  AddProcessorParam(*extract, "command", ComVariant("body"));
  ASSERT_TRUE(RunProcessor(*extract, table.get()));
  // Fields are split by tabs and lines end in CRLF. The first number is the row: R stands in row 2
  // because the header takes row 1.
  EXPECT_EQ("2\t1\tR\t10\r\n3\t1\tS\t20\r\n", extract->Output());

  const auto modify = NewProcessor(IDR_MODIFY, "");
  // Counted from the header like the rows above, so item 2 is the row of R, and just that row is
  // marked as deleted.
  AddProcessorParam(*modify, "tableItem", ComVariant(2));
  const auto marked = TransformNode(table.get(), *modify, NewXMLDocument().get(), "test");
  ASSERT_TRUE(marked);
  EXPECT_EQ((std::vector<std::string>{"R10"}), texts(marked.get(), "/table/tr[@Status='deleted']"));
}

// XPath 1.0 numbers have no exponent form, so "1.2345E+2" would turn into NaN when formatted. It
// is expanded to 123.45 first and then formatted to three decimals, which gives "123.450". A value
// without an exponent gets the same decimals.
TEST(DocumentProcessor, FormattedValuesAreExpandedToPlainDigitsFirst) {
  const std::pair<const char*, const char*> cases[] = {
      {"1.2345E+2", "123.450"}, {"1.5E-2", "0.015"}, {"-1.5e-2", "-0.015"}, {"12", "12.000"}, {"2E3", "2000.000"}};
  for (const auto& [value, expected] : cases) {
    const auto document = documentOf(
        std::string("<Brevic xmlns:dt=\"urn:schemas-microsoft-com:datatypes\"><Value Key=\"X\" dt:dt=\"r8\" "
                    "Format=\"COORD\">") + value + "</Value></Brevic>");
    ASSERT_TRUE(DocumentProcessor().TransformDepth(document.get(), 0, ""));
    EXPECT_EQ(expected, texts(document.get(), "/table/tr[td[1]='X']/td[2]").at(0)) << value;
  }
}

TEST_F(Stylesheets, RectanglesTakeTheTableOfTheirMembers) {
  // Builds a rectangle whose first member is always the point 10, 20. The second holds 30 and 40
  // but varies in key, type and field names, which decides the table's headings.
  const auto rect = [](const char* second, const char* type, const char* x, const char* y) {
    return std::string("<Brevic xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" Type=\"Rect\" Key=\"R\">"
                       "<Brevic Key=\"top_left\" Type=\"Point\"><Value Key=\"X\" dt:dt=\"i4\">10</Value>"
                       "<Value Key=\"Y\" dt:dt=\"i4\">20</Value></Brevic><Brevic Key=\"") +
           second + "\" Type=\"" + type + "\"><Value Key=\"" + x + "\" dt:dt=\"i4\">30</Value><Value Key=\"" + y +
           "\" dt:dt=\"i4\">40</Value></Brevic></Brevic>";
  };
  const auto sized = documentOf(rect("size", "Size", "width", "height"));
  ASSERT_TRUE(DocumentProcessor().TransformDepth(sized.get(), 0, ""));
  EXPECT_EQ((std::vector<std::string>{"Key", "X", "Y", "width", "height"}), texts(sized.get(), "/table/tr[1]/th"));
  EXPECT_EQ((std::vector<std::string>{"R", "10", "20", "30", "40"}), texts(sized.get(), "/table/tr[2]/td"));

  const auto corners = documentOf(rect("bottom_right", "Point", "X", "Y"));
  ASSERT_TRUE(DocumentProcessor().TransformDepth(corners.get(), 0, ""));
  // Both corners have the fields X and Y, so the table names the edges instead. With a size as the
  // second member the four field names differ and are kept as they are.
  EXPECT_EQ((std::vector<std::string>{"Key", "left", "top", "right", "bottom"}), texts(corners.get(), "/table/tr[1]/th"));
  // And back into the same record.
  ASSERT_TRUE(DocumentProcessor().TransformDepth(corners.get(), 0, ""));
  const auto expected = CreateBrevic();
  // The reference is read from untouched XML, and both records are written out by the same
  // function, so differences in the markup do not count. Only if right and bottom become X and Y
  // of the second corner again do the two match.
  ReadBrevicFromXML(documentOf(rect("bottom_right", "Point", "X", "Y")).get(), expected.get());
  const auto back = CreateBrevic();
  ReadBrevicFromXML(corners.get(), back.get());
  EXPECT_EQ(xmlOf(formOf(expected.get()).get()), xmlOf(formOf(back.get()).get()));
}

TEST_F(Stylesheets, DxfEntitiesBecomeRowsOfTheirTypeAndBack) {
  std::string values;
  // The first entry spells out std::pair so that the list's type can be deduced; the braces after
  // it convert to that type.
  for (const auto& [key, value] : {std::pair{"10", "1.5"}, {"20", "2"}, {"30", "3"}, {"11", "4"}, {"21", "5"}, {"31", "6"}})
    values += std::string("<Value Key=\"") + key + "\" dt:dt=\"r8\">" + value + "</Value>";
  // The dt prefix used in the values is declared on the root element, so they parse only inside
  // it.
  const std::string xml = "<Brevics xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" Type=\"dxf\"><Brevic>"
                          "<Value Key=\"0\" dt:dt=\"string\">LINE</Value>" + values + "</Brevic>"
                          "<Brevic><Value Key=\"0\" dt:dt=\"string\">ARC</Value></Brevic></Brevics>";
  const auto document = documentOf(xml);
  ASSERT_TRUE(DocumentProcessor().TransformDepth(document.get(), 0, ""));
  // A LINE takes two rows with the same item number. The group codes 10, 20 and 30 fill the first
  // row; 11, 21 and 31 fill the second, which shows "(1)" in place of the type.
  EXPECT_EQ((std::vector<std::string>{"Entity type", "X1", "X2", "X3"}), texts(document.get(), "/table/tr[1]/th"));
  EXPECT_EQ((std::vector<std::string>{"LINE", "1.500", "2.000", "3.000"}), texts(document.get(), "/table/tr[@item=1][1]/td"));
  EXPECT_EQ((std::vector<std::string>{"(1)", "4.000", "5.000", "6.000"}), texts(document.get(), "/table/tr[@item=1][2]/td"));
  EXPECT_TRUE(texts(document.get(), "/table/tr[@item=2]").empty());  // no rows for an ARC

  ASSERT_TRUE(DocumentProcessor().TransformDepth(document.get(), 0, ""));
  const auto back = CreateBrevics();
  ReadBrevicFromXML(document.get(), back.get());
  // The ARC had no rows in the table, so it cannot come back, and one of the two entities remains.
  ASSERT_EQ(1, countOf(back.get()));
  const auto line = itemAt(back.get(), 0);
  EXPECT_EQ("LINE", field(line.get(), "0").toString());
  EXPECT_DOUBLE_EQ(1.5, field(line.get(), "10").dblVal);
  EXPECT_DOUBLE_EQ(6.0, field(line.get(), "31").dblVal);
}

TEST(DocumentProcessor, BerneseRecordsListValuesThenStations) {
  const auto document = documentOf(
      "<Brevic xmlns:dt=\"urn:schemas-microsoft-com:datatypes\" Type=\"bern\">"
      "<Value Key=\"DATUM:\" dt:dt=\"string\">IGS14</Value><Brevic Key=\"ZIMM\">"
      "<Value Key=\"X (M)\" dt:dt=\"r8\">4331296.9896</Value><Value Key=\"FLAG\" dt:dt=\"string\">M</Value>"
      "</Brevic></Brevic>");
  ASSERT_TRUE(DocumentProcessor().TransformDepth(document.get(), 0, ""));
  // Plain values come first, one to a row; then follow a heading row and one row for each station.
  EXPECT_EQ((std::vector<std::string>{"DATUM:", "IGS14"}), texts(document.get(), "/table/tr[1]/td"));
  EXPECT_EQ("Station", texts(document.get(), "/table/tr[2]/th").at(0));
  // The station record has just two values. They stand under their own columns, and the cells
  // without a value stay blank instead of moving the others to the left.
  EXPECT_EQ((std::vector<std::string>{"ZIMM", "4331296.9896", "", "", "M", ""}), texts(document.get(), "/table/tr[3]/td"));
}

TEST_F(Stylesheets, SavedObjectsLoadBackAndTheBitmapFolderIsAlwaysReset) {
  TempFolder folder;
  const auto record = CreateBrevic();
  setField(record.get(), "name", ComVariant("S1"));
  const std::string path = (folder.path() / "saved.xml").string();
  SaveObjectToFile(VariantFromObject(record.get()), path, true);
  const ComVariant loaded = LoadObjectFromFile(path, true);
  const auto back = ObjectFromVariant<IUnknown>(loaded).as<IBrevic>();
  ASSERT_TRUE(back);
  EXPECT_EQ("S1", field(back.get(), "name").toString());

  // A record that holds itself cannot be written: the save ends early.
  const CStdString before = ReferenceFolder();
  setField(record.get(), "self", VariantFromObject(record.get()));
  EXPECT_THROW(SaveObjectToFile(VariantFromObject(record.get()), path, true), com::ComError);
  EXPECT_EQ(before, ReferenceFolder());
  // Clears the field so that the record no longer holds a reference to itself; with reference
  // counting it would otherwise never be released.
  setField(record.get(), "self", ComVariant());

  // A missing file with a given name gives a new empty record; a damaged
  // one says which file, where and why.
  EXPECT_TRUE(ObjectFromVariant<IUnknown>(LoadObjectFromFile((folder.path() / "none.xml").string(), true))
                  .as<IBrevic>());
  const std::string damaged = (folder.path() / "damaged.xml").string();
  // The root element is never closed, so the parser fails at the end of the text.
  std::ofstream(damaged) << "<Brevic>\n<Value Key=\"name\">S1</Value>\n";
  // The flag matters for a missing file, but a file that exists and is damaged must raise the
  // error with either value.
  for (const bool nameGiven : {true, false}) {
    try {
      LoadObjectFromFile(damaged, nameGiven);
      ADD_FAILURE() << "a damaged file loaded";
    } catch (const com::ComError& error) {
      // Searching backwards from position 0 can match just at the start, so this tests the
      // beginning of the message and leaves the parser's own wording open.
      EXPECT_EQ(error.description().rfind("'" + damaged + "' is not read: line ", 0), 0u) << error.description();
    }
  }
}

}  // namespace
