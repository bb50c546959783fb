/*
 * Covers loading XML from embedded resources, files and text, and reading and writing single
 * settings inside a document. Settings are addressed by a parent path and a child name, with the
 * caller's default deciding the type of a value read. Most checks compare the serialized tree or
 * the returned variant, and the parse error check captures the global trace stream.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "DataLayerTesting.h"
#include "com/com_bstr.h"
#include "data_util/BrevicObjects.h"
#include "data_util/VariantHelpers.h"
#include "data_util/XmlDocuments.h"
#include "shared/util_trace.h"

namespace {

namespace fs = std::filesystem;
using com::ComBSTR;
using com::ComPtr;
using com::ComVariant;
using data_util::testing::xmlOf;

// The process id in the folder name keeps test processes that run at the same time from sharing
// files. The folder goes with everything in it after each test.
class XmlDocuments : public data_util::testing::WithBrevicModule {
protected:
  void SetUp() override {
    WithBrevicModule::SetUp();
    folder_ = fs::temp_directory_path() / ("data-util-xml-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  fs::path folder_;
};

TEST_F(XmlDocuments, FileNameWinsOverTheResourceWithoutFallback) {
  EXPECT_TRUE(Load_XML(IDR_DATAFORMATS));
  // The id alone loads, as the line before shows, so a null result here means that a named file
  // replaces the resource even when it cannot be read.
  EXPECT_FALSE(Load_XML(IDR_DATAFORMATS, path("missing.xml").c_str()));
  EXPECT_FALSE(Load_XML(0));
  EXPECT_FALSE(Load_XML(IDR_CLRTAB_MONOCHROME));  // an id without embedded file
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before it is loaded.
  std::ofstream(path("own.xml")) << "<own/>";
  const auto own = Load_XML(IDR_DATAFORMATS, path("own.xml").c_str());
  ASSERT_TRUE(own);
  ComPtr<IXMLDOMElement> root;
  own->get_documentElement(root.put());
  EXPECT_EQ("<own/>", xmlOf(root.get()));

  // Starts with a document so that the null afterwards shows the failed load emptied the slot.
  ComPtr<IXMLDOMDocument> slot = NewXMLDocument();
  EXPECT_FALSE(LoadXMLFile(slot, ""));
  EXPECT_FALSE(slot);
}

TEST_F(XmlDocuments, SyntaxErrorOnLineOneGivesOneParseErrorTrace) {
  std::ostringstream output;
  TraceStream stream(&output);
  TraceStream* previous = std::exchange(GetTraceStream(), &stream);
  const auto document = NewXMLDocument();
  const bool loaded = LoadXML(document.get(), "<a><b></a>");
  stream.Flush();
  GetTraceStream() = previous;
  EXPECT_FALSE(loaded);
  const std::string trace = output.str();
  // Position 0 means nothing is traced ahead of the error, and equal first and last positions mean
  // it is reported once.
  EXPECT_EQ(0u, trace.find("Parse Error  At line 1:\n")) << trace;
  EXPECT_EQ(trace.find("Parse Error"), trace.rfind("Parse Error"));
}

TEST_F(XmlDocuments, SettingsAreReadConvertedAndCollected) {
  const auto document = NewXMLDocument();
  ASSERT_TRUE(LoadXML(document.get(),
                      "<settings><n>12</n><t>text</t><k Key=\"a'b&quot;c\">quoted</k></settings>"));
  ComVariant result;
  // The default is a double, so the text "12" comes back as VT_R8 with 12.0.
  EXPECT_TRUE(GetSetting(document.get(), "settings", "n", result, ComVariant(0.0)));
  EXPECT_EQ(VT_R8, result.vt);
  EXPECT_EQ(12.0, result.dblVal);
  EXPECT_TRUE(GetSetting(document.get(), "settings", "t", result, ComVariant(0.0)));
  EXPECT_EQ("text", result.toString());  // a failed conversion keeps the text
  EXPECT_FALSE(GetSetting(document.get(), "settings", "missing", result, ComVariant(7)));
  EXPECT_EQ(7, result.lVal);
  // As an XPath union this name would reach both n and t; it has to be refused as a setting name
  // rather than evaluated.
  EXPECT_FALSE(GetSetting(document.get(), "settings", "n | /settings/t", result, MissingVariant()));

  // The name "*" gathers the child elements into one record, with each element's name as the field
  // name.
  EXPECT_TRUE(GetSetting(document.get(), "settings", "*", result, MissingVariant()));
  const auto record = ObjectFromVariant<IUnknown>(result).as<IBrevic>();
  ASSERT_TRUE(record);
  EXPECT_EQ("12", data_util::testing::field(record.get(), "n").toString());
  EXPECT_EQ("text", data_util::testing::field(record.get(), "t").toString());
}

TEST_F(XmlDocuments, PutSettingKeepsOneElementAndRemovesOnEmpty) {
  const auto document = NewXMLDocument();
  EXPECT_TRUE(PutSetting(document.get(), "settings", "n", ComVariant(1)));
  // The second write replaces the text of the existing n, so the tree below shows one n holding
  // 2.5.
  EXPECT_TRUE(PutSetting(document.get(), "settings", "n", ComVariant(2.5)));
  // A missing group is created together with the Key attribute that its predicate asks for, so the
  // same path finds it again.
  EXPECT_TRUE(PutSetting(document.get(), "settings/group[@Key=\"it's\"]", "v", ComVariant("x")));
  ComPtr<IXMLDOMElement> root;
  document->get_documentElement(root.put());
  EXPECT_EQ("<settings><n>2.5</n><group Key=\"it's\"><v>x</v></group></settings>", xmlOf(root.get()));
  ComVariant result;
  EXPECT_TRUE(GetSetting(document.get(), "settings/group[@Key=\"it's\"]", "v", result, MissingVariant()));
  EXPECT_EQ("x", result.toString());

  // An empty variant removes the element instead of leaving an empty one.
  EXPECT_TRUE(PutSetting(document.get(), "settings", "n", ComVariant()));
  // These are XPath expressions and not plain element names. Writing through them must fail and
  // leave the tree as it was, which the comparison after the loop confirms.
  for (const char* refused : {"*", "..", "n|t", "n[@Key='x']"})
    EXPECT_FALSE(PutSetting(document.get(), "settings", refused, ComVariant(1))) << refused;
  EXPECT_EQ("<settings><group Key=\"it's\"><v>x</v></group></settings>", xmlOf(root.get()));
}

}  // namespace
