#pragma once

#include <cstddef>
#include <string>

#include "files/file_error.h"

// The one check every reader of a path the user chose makes: only a regular
// file is read. A named pipe would block the program until someone writes to
// it, a device may never end; both, and folders, are refused at once.
namespace files {

// Throws FileError (reading) unless `path` names a regular file, following
// links: "the file does not exist", "it is a named pipe, not a regular file",
// .... For readers that hand the path to a library that opens it.
void CheckRegularFile(const std::string& path);

// A regular file open for reading, refused as CheckRegularFile says; the
// opening itself never blocks.
class ReadingFile {
public:
  // Throws FileError when the file cannot be opened or is no regular file.
  explicit ReadingFile(const std::string& path);
  ~ReadingFile();
  ReadingFile(const ReadingFile&) = delete;
  ReadingFile& operator=(const ReadingFile&) = delete;

  int Descriptor() const { return descriptor_; }
  // The file's size when it was opened.
  std::size_t Size() const { return size_; }
  // The next bytes, up to `size`; 0 at the end. Throws FileError.
  std::size_t Read(void* into, std::size_t size);
  // The rest of the file, to its end. Throws FileError.
  std::string ReadAll();
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  int descriptor_ = -1;
  std::size_t size_ = 0;
};

}  // namespace files
