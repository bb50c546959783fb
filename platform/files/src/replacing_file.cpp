#include "files/replacing_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

namespace files {
namespace {

constexpr FileError::Action writing = FileError::Action::writing;
constexpr std::string_view marker = ".saving";
constexpr int maxLinks = 40;
// Rounds of finding the temporary name taken by a file that turned out not
// to be in use, before the name counts as taken by another saver.
constexpr int maxAttempts = 8;

std::size_t NameStart(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? 0 : slash + 1;
}

std::string FolderOf(const std::string& path) {
  const std::size_t start = NameStart(path);
  if (start == 0) return ".";
  return start == 1 ? "/" : path.substr(0, start - 1);
}

// The file a chain of symbolic links leads to; it need not exist.
std::string FollowLinks(const std::string& path) {
  std::string current = path;
  for (int i = 0; i < maxLinks; ++i) {
    struct stat status {};
    if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(current.c_str(), link.data(), link.size());
    if (n < 0) throw FileError(path, writing, errno);
    link.resize(static_cast<std::size_t>(n));
    current = link.starts_with('/') ? link : FolderOf(current) + "/" + link;
  }
  throw FileError(path, writing, ELOOP);
}

// What a replaced file keeps.
struct Kept {
  bool exists = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Refuses a target that cannot or must not be written, before anything is
// written: `path` as given names it in the error, `target` is the file.
Kept Inspect(const std::string& path, const std::string& target) {
  struct stat status {};
  if (::stat(target.c_str(), &status) != 0) {
    if (errno != ENOENT) throw FileError(path, writing, errno);
    struct stat folder {};
    if (::stat(FolderOf(target).c_str(), &folder) != 0) throw FileError(path, writing, errno);
    if (!S_ISDIR(folder.st_mode)) throw FileError(path, writing, ENOTDIR);
    return {};
  }
  if (S_ISDIR(status.st_mode)) throw FileError(path, writing, EISDIR);
  if (!S_ISREG(status.st_mode))
    throw FileError(path, writing, FileError::Cause::notRegular, "it is not a regular file");
  // Without write permission the file is protected even from a user whom
  // the system would let write it.
  const bool denied = ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
  if ((status.st_mode & 0222) == 0 || denied)
    throw FileError(path, writing, FileError::Cause::writeProtected, "the file is write-protected");
  return {true, static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
}

// True when `name` is the file open as `descriptor`.
bool Names(int descriptor, const std::string& name) {
  struct stat open {}, named {};
  return ::fstat(descriptor, &open) == 0 && ::lstat(name.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileError Busy(const std::string& path) {
  return FileError(path, writing, FileError::Cause::busy, "another program is saving it");
}

// Removes a temporary file a save that ended without cleaning up left; a
// running save holds its lock, and is left alone.
void RemoveLeftover(const std::string& path, const std::string& temporary) {
  const int descriptor = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    if (errno == ELOOP) ::unlink(temporary.c_str());  // a link is no save's file
    else if (errno != ENOENT) throw FileError(path, writing, errno);
    return;
  }
  if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    ::close(descriptor);
    throw Busy(path);
  }
  if (Names(descriptor, temporary)) ::unlink(temporary.c_str());
  ::close(descriptor);
}

// The temporary file created afresh and locked for as long as it is open,
// so that two saves of one file never write into each other's.
int CreateTemporary(const std::string& path, const std::string& temporary) {
  for (int attempt = 0; attempt < maxAttempts; ++attempt) {
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (descriptor >= 0) {
      // Another save may have taken it for a leftover between the two calls.
      if (::flock(descriptor, LOCK_EX | LOCK_NB) == 0 && Names(descriptor, temporary)) return descriptor;
      ::close(descriptor);
      continue;
    }
    if (errno != EEXIST) throw FileError(path, writing, errno);
    RemoveLeftover(path, temporary);
  }
  throw Busy(path);
}

// The replaced file's owner where the system allows it, else its group where
// it allows that, then its permissions (a change of owner clears some).
bool Keep(int descriptor, const Kept& kept) {
  if (!kept.exists) return true;
  if (::fchown(descriptor, kept.owner, kept.group) != 0) (void)!::fchown(descriptor, static_cast<uid_t>(-1), kept.group);
  return ::fchmod(descriptor, kept.mode) == 0;
}

// A rename is durable once its folder is.
void SyncFolder(const std::string& folder) {
  const int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor < 0) return;
  (void)::fsync(descriptor);
  ::close(descriptor);
}

std::size_t NameLimit(const std::string& folder) {
  const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
  return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX;
}

}  // namespace

std::string TemporaryNameOf(const std::string& path) {
  const std::size_t start = NameStart(path);
  std::string name = path.substr(start);
  const std::size_t limit = NameLimit(FolderOf(path));
  const std::size_t room = limit > marker.size() + 2 ? limit - marker.size() - 1 : 1;
  if (name.size() > room) {
    std::size_t cut = room;
    while (cut > 1 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;  // not inside a character
    name.resize(cut);
  }
  return path.substr(0, start) + "." + name + std::string(marker);
}

ReplacingFile::ReplacingFile(const std::string& path, Keeping keeping)
    : path_(path), target_(FollowLinks(path)), temporary_(TemporaryNameOf(target_)), keeping_(keeping) {
  const Kept kept = Inspect(path_, target_);
  descriptor_ = CreateTemporary(path_, temporary_);
  if (!Keep(descriptor_, kept)) {
    const int error = errno;
    ::unlink(temporary_.c_str());
    ::close(descriptor_);
    descriptor_ = -1;
    Fail(error);
  }
}

ReplacingFile::~ReplacingFile() {
  if (descriptor_ < 0) return;
  // Still locked, so the name is still this file's.
  if (!committed_) ::unlink(temporary_.c_str());
  ::close(descriptor_);
}

void ReplacingFile::Write(std::span<const std::byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(descriptor_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) Fail(n < 0 ? errno : ENOSPC);
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
}

void ReplacingFile::Commit() {
  if (committed_) return;
  if (keeping_ == Keeping::durable && ::fsync(descriptor_) != 0) Fail(errno);
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) Fail(errno);
  committed_ = true;
  if (keeping_ == Keeping::durable) SyncFolder(FolderOf(target_));
  ::close(descriptor_);
  descriptor_ = -1;
}

void ReplacingFile::Fail(int systemError) const { throw FileError(path_, writing, systemError); }

void ReplaceFile(const std::string& path, std::string_view bytes, Keeping keeping) {
  ReplacingFile file(path, keeping);
  file.Write(bytes);
  file.Commit();
}

void ReplaceFile(const std::string& path, const std::function<void(ReplacingFile&)>& write, Keeping keeping) {
  ReplacingFile file(path, keeping);
  write(file);
  file.Commit();
}

}  // namespace files
