/*
 * Exercises reading, writing and type detection of text files, using real files in a scratch
 * folder that the fixture makes before a test and deletes after it. Plain absence is expected as a
 * false return, while a failed write or an unsuitable file is expected as a com::ComError whose
 * text is compared in full. The type detection works on bytes in memory and needs no folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "com/error.h"
#include "data_util/TextFiles.h"
#include "files/file_faults.h"

namespace {

namespace fs = std::filesystem;

class TextFiles : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of one another's folder.
    folder_ = fs::temp_directory_path() / ("data-util-text-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  std::string path(const char* name) const { return (folder_ / name).string(); }
  // Reads through a plain binary stream, so a written file is checked without relying on
  // ReadTextFile.
  static std::string contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  fs::path folder_;
};

TEST_F(TextFiles, MissingFileOrFolderGivesFalseWithoutReport) {
  CStdString text("kept");
  EXPECT_FALSE(ReadTextFile(text, path("absent.txt")));  // no exception either
  EXPECT_FALSE(ReadTextFile(text, folder_.string()));
  // Neither failed read may touch the output, so the earlier text survives.
  EXPECT_EQ("kept", text);
}

TEST_F(TextFiles, ReadsWholeFileUpToTheFirstNul) {
  std::ofstream(path("empty.txt")).close();
  CStdString text("old");
  ASSERT_TRUE(ReadTextFile(text, path("empty.txt")));
  EXPECT_EQ("", text);
  // The explicit length 8 keeps the NUL and the "ef" behind it, which a bare literal would lose.
  // The temporary stream closes at the end of the statement, before the read.
  std::ofstream(path("nul.txt"), std::ios::binary) << std::string("ab\ncd\0ef", 8);
  ASSERT_TRUE(ReadTextFile(text, path("nul.txt")));
  EXPECT_EQ("ab\ncd", text);
}

TEST_F(TextFiles, WritingOverALongerFileLeavesExactlyTheNewText) {
  std::ofstream(path("t.txt")) << "a much longer earlier text";
  ASSERT_TRUE(WriteTextFile("new", path("t.txt")));
  EXPECT_EQ("new", contents(path("t.txt")));
  CStdString text;
  ASSERT_TRUE(ReadTextFile(text, path("t.txt")));
  EXPECT_EQ("new", text);
}

// Every failure names the file and the system's reason (in the
// application's form, by throwing); a named pipe is not read.
TEST_F(TextFiles, AFileThatCannotBeWrittenOrMustNotBeReadSaysWhy) {
  const files::testing::NamedPipe pipe(path("pipe.txt"));
  const struct {
    std::function<void()> action;
    std::string text;
  } cases[] = {
      {[&] { WriteTextFile("x", path("no-such-folder/t.txt")); },
       "Error in File '" + path("no-such-folder/t.txt") + "': the folder does not exist"},
      {[&] {
         CStdString text;
         ReadTextFile(text, path("pipe.txt"));
       },
       "Error in File '" + path("pipe.txt") + "': it is a named pipe, not a regular file"},
  };
  for (const auto& c : cases) {
    try {
      c.action();
      // Records the missing exception without leaving the loop, so a remaining case still runs.
      ADD_FAILURE() << "no error: " << c.text;
    } catch (const com::ComError& error) {
      EXPECT_EQ(error.description(), c.text);
    }
  }
}

TEST(MimeTypeOf, KnownSignaturesTextAndOtherBytes) {
  struct Case {
    std::string bytes;
    const char* type;
  };
  // Two entries give their length because they hold NUL bytes: without it the BMP header would end
  // after 3 bytes instead of 6. No bytes at all yield an empty type, not the octet-stream one.
  const Case cases[] = {
      {std::string("BM\x36\x00\x00\x00", 6), "image/bmp"},
      {"\x89PNG\r\n\x1a\n....", "image/png"},
      {"GIF89a..", "image/gif"},
      {"\xFF\xD8\xFF\xE0", "image/jpeg"},
      {"%PDF-1.4", "application/pdf"},
      {"<?xml version=\"1.0\"?>", "text/xml"},
      {"plain words\r\n", "text/plain"},
      {std::string("\x01\x02\x00\x7F", 4), "application/octet-stream"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type, MimeTypeOf(c.bytes.data(), c.bytes.size())) << c.bytes;
}

}  // namespace
