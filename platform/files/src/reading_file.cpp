#include "files/reading_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace files {
namespace {

constexpr FileError::Action reading = FileError::Action::reading;

// Why a file of this type is not read; empty for a regular file.
std::string Refusal(mode_t mode) {
  if (S_ISREG(mode)) return {};
  if (S_ISFIFO(mode)) return "it is a named pipe, not a regular file";
  if (S_ISSOCK(mode)) return "it is a socket, not a regular file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a regular file";
  return "it is not a regular file";
}

void Refuse(const std::string& path, const struct stat& status) {
  if (S_ISDIR(status.st_mode)) throw FileError(path, reading, EISDIR);
  if (std::string why = Refusal(status.st_mode); !why.empty())
    throw FileError(path, reading, FileError::Cause::notRegular, std::move(why));
}

}  // namespace

void CheckRegularFile(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) throw FileError(path, reading, errno);
  Refuse(path, status);
}

ReadingFile::ReadingFile(const std::string& path) : path_(path) {
  // Checked before opening, since opening a device may act on it, and again
  // on what was opened, which cannot block: the name may have changed hands.
  CheckRegularFile(path);
  descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor_ < 0) throw FileError(path, reading, errno);
  struct stat status {};
  try {
    if (::fstat(descriptor_, &status) != 0) throw FileError(path, reading, errno);
    Refuse(path, status);
    const int flags = ::fcntl(descriptor_, F_GETFL);
    if (flags < 0 || ::fcntl(descriptor_, F_SETFL, flags & ~O_NONBLOCK) != 0)
      throw FileError(path, reading, errno);
  } catch (...) {
    ::close(descriptor_);
    throw;
  }
  size_ = static_cast<std::size_t>(status.st_size);
}

ReadingFile::~ReadingFile() { ::close(descriptor_); }

std::size_t ReadingFile::Read(void* into, std::size_t size) {
  for (;;) {
    const ssize_t n = ::read(descriptor_, into, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw FileError(path_, reading, errno);
  }
}

std::string ReadingFile::ReadAll() {
  // One byte more than the size, so that a file that did not grow ends at once.
  std::string bytes(size_ + 1, '\0');
  std::size_t done = 0;
  for (;;) {
    const std::size_t n = Read(bytes.data() + done, bytes.size() - done);
    if (n == 0) break;
    done += n;
    if (done == bytes.size()) bytes.resize(bytes.size() * 2);
  }
  bytes.resize(done);
  return bytes;
}

}  // namespace files
