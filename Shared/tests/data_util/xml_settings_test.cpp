/*
 * Tests the settings store, the lookup of embedded file names and the texts of the pattern
 * document. A store reads its file when constructed and acts on a missing one when destroyed, so
 * the tests enclose it in a block and look at the disk after the block ends. A separate program
 * run covers the store that belongs to a module and is written at process exit.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "com/com_bstr.h"
#include "com/error.h"
#include "data_util/PatternDocument.h"
#include "data_util/XmlDocuments.h"
#include "data_util/XmlSettings.h"
#include "shared/util_trace.h"

namespace {

namespace fs = std::filesystem;

TEST(ResourceFiles, FileNamesComeFromTheEmbeddedHeaderAndListing) {
  CResourceFiles files;
  EXPECT_EQ("settings.xml", files.FileNameOf(IDR_SETTINGS));
  EXPECT_EQ("shared/xml", files.ListedFolder());
  EXPECT_EQ("dataformats.xml", files.FileNameOf(IDR_DATAFORMATS));
  EXPECT_EQ("pattern.xml", files.FileNameOf(IDR_PATTERN));
  EXPECT_EQ("pattern.xsl", files.FileNameOf(IDR_PATTERN_XSL));
  EXPECT_EQ("", files.FileNameOf(IDR_CLRTAB_MONOCHROME));  // listed nowhere
  EXPECT_EQ("", files.FileNameOf(99999));
  // The name is the quoted part of the resource line, in lower case and with its folders kept.
  EXPECT_EQ("l:/shared/xml/a.xml", files.FileNameOfLine("IDR_A RCDATA DISCARDABLE \"L:/Shared/xml/A.xml\""));
}

class SettingsFile : public ::testing::Test {
protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("data-util-settings-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
    path_ = (folder_ / "settings.xml").string();
  }
  void TearDown() override { fs::remove_all(folder_); }
  // Read in binary so that line endings and tabs are compared exactly as they are stored.
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Expects the element to be present, so an empty return value means an empty setting and cannot
  // be mistaken for a missing one.
  std::string templates(const CXmlSettings& store) const {
    com::ComVariant value;
    EXPECT_TRUE(GetSetting(store.Document(), "settings", "templates", value, com::ComVariant("")));
    return value.toString();
  }
  fs::path folder_;
  std::string path_;
};

TEST_F(SettingsFile, MissingFileIsWrittenWithTheDefaultWhenTheStoreGoes) {
  {
    CXmlSettings store(path_.c_str());
    ASSERT_TRUE(store.Document());
    EXPECT_EQ("", templates(store));
    // Constructing and reading the store must not create the file; that happens when the block
    // ends.
    EXPECT_FALSE(fs::exists(path_));
  }
  ASSERT_TRUE(fs::exists(path_));
  CXmlSettings reread(path_.c_str());
  EXPECT_EQ("", templates(reread));
}

TEST_F(SettingsFile, ValidFileIsReadAndLeftByteForByte) {
  const std::string text = "<settings>\r\n\t<templates>/srv/templates</templates>\r\n</settings>\r\n";
  std::ofstream(path_, std::ios::binary) << text;
  {
    CXmlSettings store(path_.c_str());
    EXPECT_EQ("/srv/templates", templates(store));
  }
  EXPECT_EQ(text, contents());
}

// A file that does not parse, and one whose entities would expand 2,000
// times its size: the trace names the file and why.
TEST_F(SettingsFile, BrokenFileIsKeptAndTheDefaultUsedInMemory) {
  // 20,000 uses of a 10,000 character entity stand for 2 x 10^8 characters, while the file itself
  // has only about 70,000.
  std::string expanding = "<!DOCTYPE settings [<!ENTITY e '" + std::string(10000, 'x') +
                          "'>]><settings><templates>/mine</templates><other>";
  for (int i = 0; i < 20000; ++i) expanding += "&e;";
  expanding += "</other></settings>";
  // Both texts contain /mine as the templates value, so the empty value expected below shows that
  // the default is used and not a partly read file.
  for (const auto& [text, why] : {std::pair<std::string, const char*>{"<settings><templates>/mine</settings>",
                                                                     "At line 1:\n"},
                                  {expanding, "expand to more than"}}) {
    SCOPED_TRACE(why);
    std::ofstream(path_, std::ios::binary) << text;
    std::ostringstream output;
    TraceStream stream(&output);
    TraceStream* previous = std::exchange(GetTraceStream(), &stream);
    {
      // The store is created and destroyed while the trace is captured, and the file is compared
      // only afterwards, because a write at destruction would show no earlier.
      CXmlSettings store(path_.c_str());
      EXPECT_EQ("", templates(store));
    }
    stream.Flush();
    GetTraceStream() = previous;
    EXPECT_EQ(text, contents());
    EXPECT_NE(std::string::npos, output.str().find("Parse Error  '" + path_ + "' At line")) << output.str();
    EXPECT_NE(std::string::npos, output.str().find(why)) << output.str();
    EXPECT_NE(std::string::npos, output.str().find("the file is kept"));
  }
}

TEST(ModuleSettings, StoreBesideTheModuleIsWrittenAtExitOnlyWhenMissing) {
  const fs::path probe(SETTINGS_PROBE);
  const fs::path file = probe.parent_path() / "settings.xml";
  // A file left by an earlier run would hide whether the program writes one.
  fs::remove(file);
  // std::system returns after the program has ended, so anything it writes while exiting is
  // already on disk.
  ASSERT_EQ(0, std::system(probe.c_str()));
  // Id 0 names no resource, so the document can only have come from the file.
  const auto written = Load_XML(0, file.c_str());
  ASSERT_TRUE(written);
  com::ComVariant templates;
  EXPECT_TRUE(GetSetting(written.get(), "settings", "templates", templates, com::ComVariant("")));

  // An unclosed root does not parse. The file exists, though, so the second run must leave its
  // bytes alone.
  const std::string broken = "<settings>";
  std::ofstream(file, std::ios::binary) << broken;
  ASSERT_EQ(0, std::system(probe.c_str()));
  std::ifstream in(file, std::ios::binary);
  std::ostringstream kept;
  kept << in.rdbuf();
  EXPECT_EQ(broken, kept.str());
  fs::remove(file);
}

TEST(PatternDocument, TextsByKeyAndAttribute) {
  EXPECT_EQ("0.000", PatternText("Formats", "Format", "COORD"));
  EXPECT_EQ("&", PatternText("Prefixes", "Prefix", "ref"));
  // A leading @ asks for an attribute of the entry instead of its text.
  EXPECT_EQ("deleted", PatternText("Actions", "Delete", "@Status"));
  EXPECT_THROW(PatternText("Actions", "Delete", "@bad name"), com::ComError);
  // Caught by hand because the HRESULT matters too: a missing entry must give E_POINTER.
  try {
    PatternText("Formats", "Format", "NONE");
    FAIL() << "found a missing format";
  } catch (const com::ComError& error) {
    EXPECT_EQ(E_POINTER, error.hr());
  }
  EXPECT_FALSE(LinePatternOfFile("drawing.dxf"));
}

}  // namespace
