#include "files/replacing_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <memory>
#include <vector>

#include "descriptor.h"
#include "file_system_user.h"
#include "target_place.h"
#include "temporary_names.h"

namespace files {
namespace {

constexpr FileError::Action writing = FileError::Action::writing;
// Rounds of making a temporary file that another save of the same file took
// for a leftover, before that save counts as running.
constexpr int maxAttempts = 8;

// What a replaced file keeps.
struct Kept {
  bool exists = false;
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
};

// Refuses a target that cannot or must not be written, before anything is
// written: `path` as given names it in the error.
Kept Inspect(const std::string& path, const TargetPlace& place) {
  struct stat status {};
  if (::fstatat(place.folder.Get(), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) throw FileError(path, writing, errno);
    return {};
  }
  if (S_ISDIR(status.st_mode)) throw FileError(path, writing, EISDIR);
  // A link here was made since the way to the file was followed.
  if (!S_ISREG(status.st_mode))
    throw FileError(path, writing, FileError::Cause::notRegular, "it is not a regular file");
  // Without write permission the file is protected even from a user whom
  // the system would let write it.
  const bool denied =
      ::faccessat(place.folder.Get(), place.name.c_str(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
  if ((status.st_mode & 0222) == 0 || denied)
    throw FileError(path, writing, FileError::Cause::writeProtected, "the file is write-protected");
  return {true, static_cast<mode_t>(status.st_mode & 07777), status.st_uid, status.st_gid};
}

// True when `name` in `folder` is the file open as `descriptor`.
bool Names(int folder, const std::string& name, int descriptor) {
  struct stat open {}, named {};
  return ::fstat(descriptor, &open) == 0 && ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileError Busy(const std::string& path) {
  return FileError(path, writing, FileError::Cause::busy, "another program is saving it");
}

// Removes `name` when it is a temporary file of this user's that a save
// left when it was stopped; false when a save of this user's is writing it.
// What other users left is theirs, and in no save's way.
bool RemoveIfLeftover(int folder, const std::string& name) {
  OwnedDescriptor file;
  // A temporary file has the permissions of its target, which this user
  // may be allowed to write but not to read.
  for (const int access : {O_RDONLY, O_WRONLY}) {
    file = OwnedDescriptor(::openat(folder, name.c_str(), access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file || errno != EACCES) break;
  }
  struct stat status {};
  if (!file || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != FileSystemUser())
    return true;
  // A running save holds its file locked for as long as it is open.
  if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) return false;
  if (Names(folder, name, file.Get())) ::unlinkat(folder, name.c_str(), 0);
  return true;
}

// Clears up after this user's saves of the file that were stopped before
// they could, and refuses the save while another one runs. A folder this
// user may write to but not list keeps its leftovers.
void RemoveLeftovers(const std::string& path, int folder, const std::string& stem) {
  OwnedDescriptor listing(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!listing) return;
  const std::unique_ptr<DIR, int (*)(DIR*)> entries(::fdopendir(listing.Get()), ::closedir);
  if (!entries) return;
  listing.Release();
  std::vector<std::string> found;
  while (const dirent* entry = ::readdir(entries.get()))
    if (IsTemporaryName(entry->d_name, stem)) found.emplace_back(entry->d_name);
  bool running = false;
  for (const std::string& name : found) running |= !RemoveIfLeftover(folder, name);
  if (running) throw Busy(path);
}

// The temporary file, made afresh and locked for as long as it is open, so
// that a save of the same file never takes it for a leftover.
OwnedDescriptor CreateTemporary(const std::string& path, int folder, const std::string& stem, std::string& name) {
  for (int attempt = 0; attempt < maxAttempts; ++attempt) {
    name = TemporaryName(stem, path);
    OwnedDescriptor file(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!file) {
      if (errno == EEXIST) continue;
      throw FileError(path, writing, errno);
    }
    // Another save may have opened it for a leftover before the lock; it
    // then removes it.
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) == 0 && Names(folder, name, file.Get())) return file;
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
void SyncFolder(int folder) {
  const OwnedDescriptor synced(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (synced) (void)::fsync(synced.Get());
}

std::size_t NameLimit(long limit) { return limit > 0 ? static_cast<std::size_t>(limit) : NAME_MAX; }

}  // namespace

std::string TemporaryNameOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::string folder = start == 0 ? "." : start == 1 ? "/" : path.substr(0, start - 1);
  const std::size_t limit = NameLimit(::pathconf(folder.c_str(), _PC_NAME_MAX));
  const std::string stem = StemOf(std::string_view(path).substr(start), limit);
  return path.substr(0, start) + TemporaryName(stem, path);
}

ReplacingFile::ReplacingFile(const std::string& path, Keeping keeping) : path_(path), keeping_(keeping) {
  TargetPlace place = LocateTarget(path_);
  const Kept kept = Inspect(path_, place);
  const std::string stem = StemOf(place.name, NameLimit(::fpathconf(place.folder.Get(), _PC_NAME_MAX)));
  RemoveLeftovers(path_, place.folder.Get(), stem);
  OwnedDescriptor file = CreateTemporary(path_, place.folder.Get(), stem, temporary_);
  if (!Keep(file.Get(), kept)) {
    const int error = errno;
    ::unlinkat(place.folder.Get(), temporary_.c_str(), 0);
    Fail(error);
  }
  name_ = std::move(place.name);
  folder_ = place.folder.Release();
  descriptor_ = file.Release();
}

ReplacingFile::~ReplacingFile() {
  if (descriptor_ >= 0) {
    // Still locked, so the name is still this file's.
    if (!committed_) ::unlinkat(folder_, temporary_.c_str(), 0);
    ::close(descriptor_);
  }
  if (folder_ >= 0) ::close(folder_);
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
  if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) Fail(errno);
  committed_ = true;
  if (keeping_ == Keeping::durable) SyncFolder(folder_);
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
