/*
 * Checks the path helpers, first as pure text and then against real folders. SplitPath and
 * SplitFolderFile work in two directions: a given path is taken apart into the output strings,
 * while a null path makes them join those strings and return the result. The text tests accept
 * both slash styles. The Folders tests create files and folders under root, the temporary folder
 * supplied by their fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "shared/util_path.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

TEST(Paths, SplitPathIntoFolderNameAndExtension) {
  struct Case {
    const char* path;
    const char* folder;
    const char* name;
    const char* extension;
  };
  // Only the last dot starts the extension, so run.1.out gives run.1 and out. For /top.txt the
  // folder is empty: the leading slash is not kept.
  const Case cases[] = {
      {"C:\\data\\run.1.out", "C:\\data", "run.1", "out"},
      {"C:\\data\\", "C:\\data", "", ""},
      {"net.inp", "", "net", "inp"},
      {"/home/s/net", "/home/s", "net", ""},
      {"a/b\\c.d", "a/b", "c", "d"},
      {"/top.txt", "", "top", "txt"},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // The outputs start as "x" so that a part missing from the path must be cleared, not merely
    // left alone.
    CStdString folder("x"), name("x"), extension("x");
    EXPECT_EQ(c.path, SplitPath(c.path, folder, name, extension));
    EXPECT_EQ(c.folder, folder);
    EXPECT_EQ(c.name, name);
    EXPECT_EQ(c.extension, extension);
    EXPECT_EQ(c.extension, GetFileExtension(c.path));
  }
}

TEST(Paths, ComposeWithSlash) {
  CStdString folder("/data"), name("run"), extension("out");
  EXPECT_EQ("/data/run.out", SplitPath(nullptr, folder, name, extension));
  EXPECT_EQ("/data", folder);
  extension.clear();
  EXPECT_EQ("/data/run", SplitPath(nullptr, folder, name, extension));
  folder.clear();
  EXPECT_EQ("run", SplitPath(nullptr, folder, name, extension));
  // A folder that already ends in a slash gets no second one.
  folder = "/";
  extension = "inp";
  EXPECT_EQ("/run.inp", SplitPath(nullptr, folder, name, extension));
  CStdString file("net.dat");
  folder = "out";
  EXPECT_EQ("out/net.dat", SplitFolderFile(nullptr, folder, file));
}

TEST(Paths, SplitFolderFileTreatsALastPartWithoutExtensionAsFolder) {
  CStdString folder, file("x");
  // With no extension, readme does not become the file: file is emptied and folder is C:\data. A
  // lone * does count as a file.
  SplitFolderFile("C:\\data\\readme", folder, file);
  EXPECT_EQ("C:\\data", folder);
  EXPECT_EQ("", file);
  SplitFolderFile("C:\\data\\*", folder, file);
  EXPECT_EQ("*", file);
  SplitFolderFile("/data/net.inp", folder, file);
  EXPECT_EQ("/data", folder);
  EXPECT_EQ("net.inp", file);
}

TEST(Paths, Separators) {
  // The colon of a drive counts here, though IsPathSeparator refuses it. A result of 0 also stands
  // for no separator at all.
  EXPECT_EQ(1, LastSeparatorIndex("C:file"));
  EXPECT_EQ(0, LastSeparatorIndex("name"));
  EXPECT_EQ(3, LastSeparatorIndex("a/b\\c"));
  EXPECT_TRUE(HasPathSeparator("a\\b"));
  EXPECT_FALSE(HasPathSeparator("ab"));
  EXPECT_TRUE(IsPathSeparator('/'));
  EXPECT_FALSE(IsPathSeparator(':'));
}

using Folders = InTempFolder;

TEST_F(Folders, CreateDirectoryPathMakesEveryMissingPart) {
  EXPECT_TRUE(CreateDirectoryPath(root.string()));
  const fs::path deep = root / "a" / "run.old" / "c";
  // A trailing slash is accepted, and the dot in run.old does not make that part a file name.
  EXPECT_TRUE(CreateDirectoryPath(deep.string() + "/"));
  EXPECT_TRUE(fs::is_directory(deep));
  EXPECT_TRUE(fs::is_directory(root / "a" / "run.old"));
  // A bare relative name is refused, and nothing is created for it.
  EXPECT_FALSE(CreateDirectoryPath("vesk_no_such_relative_folder"));
  EXPECT_FALSE(fs::exists("vesk_no_such_relative_folder"));
  // A file in the way cannot become a folder.
  std::ofstream(root / "file").put('x');
  EXPECT_FALSE(CreateDirectoryPath((root / "file" / "sub").string()));
}

TEST_F(Folders, ExistenceAndCurrentFolder) {
  EXPECT_TRUE(FileExists(root.string()));
  EXPECT_FALSE(FileExists((root / "none").string()));
  EXPECT_FALSE(FileExists(""));
  std::ofstream(root / "f.txt").put('x');
  EXPECT_TRUE(FileExists((root / "f.txt").string()));

  char buffer[4096];
  EXPECT_EQ(nullptr, GetCurrentDir(buffer, 0));
  ASSERT_EQ(buffer, GetCurrentDir(buffer, sizeof buffer));
  EXPECT_EQ(fs::current_path().string(), buffer);
  char small[4];
  // A buffer that is too small gets a cut path, not a failure: 4 bytes hold 3 characters and the
  // terminator.
  ASSERT_EQ(small, GetCurrentDir(small, sizeof small));
  EXPECT_EQ(3u, std::strlen(small));
}

}  // namespace
