#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "files/reading_file.h"

namespace files {
namespace {

namespace fs = std::filesystem;

// What is no regular file is refused at once, by the check and by the
// opening alike: a named pipe without a writer would block either.
TEST(ReadingFile, OnlyARegularFileIsRead) {
  const fs::path folder = fs::temp_directory_path() / ("reading-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directory(folder);
  std::ofstream(folder / "net.vsk") << "twelve bytes";
  mkfifo((folder / "pipe.vsk").c_str(), 0666);
  fs::create_symlink("pipe.vsk", folder / "link.vsk");
  const struct {
    fs::path path;
    const char* reason;  // empty for a file that is read
  } cases[] = {
      {folder / "net.vsk", ""},
      {folder / "pipe.vsk", "it is a named pipe, not a regular file"},
      {folder / "link.vsk", "it is a named pipe, not a regular file"},
      {folder, "it is a folder"},
      {"/dev/null", "it is a device, not a regular file"},
      {folder / "gone.vsk", "the file does not exist"},
  };
  const std::function<void(const std::string&)> readers[] = {
      [](const std::string& path) { CheckRegularFile(path); },
      [](const std::string& path) {
        ReadingFile file(path);
        char bytes[16];
        EXPECT_EQ(file.Size(), 12u);
        EXPECT_EQ(file.Read(bytes, sizeof bytes), 12u);
        EXPECT_EQ(file.Read(bytes, sizeof bytes), 0u);
      },
  };
  for (const auto& read : readers)
    for (const auto& c : cases) {
      SCOPED_TRACE(c.path);
      try {
        read(c.path.string());
        EXPECT_STREQ(c.reason, "");
      } catch (const FileError& error) {
        EXPECT_EQ(error.what(), "'" + c.path.string() + "' cannot be read: " + c.reason);
      }
    }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace files
