#include "target_place.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <deque>
#include <string_view>

#include "file_system_user.h"
#include "files/file_error.h"

namespace files {
namespace {

constexpr int maxLinks = 40;

FileError Unwritable(const std::string& path, int error) {
  return FileError(path, FileError::Action::writing, error);
}

// The names a path passes through, in order; a path that ends in a slash
// ends in the folder itself.
std::deque<std::string> PartsOf(std::string_view path) {
  std::deque<std::string> parts;
  for (std::size_t start = 0; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  if (path.ends_with('/')) parts.emplace_back(".");
  return parts;
}

std::string Joined(const std::string& folder, std::string_view name) {
  if (folder.empty()) return std::string(name);
  return folder.ends_with('/') ? folder + std::string(name) : folder + "/" + std::string(name);
}

bool IsSharedFolder(const struct stat& folder) {
  return (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
}

bool MayFollow(const struct stat& folder, const struct stat& link) {
  return !IsSharedFolder(folder) || link.st_uid == FileSystemUser() || link.st_uid == folder.st_uid;
}

// The refusal of `link`, which the path is or passes through; EACCES, as
// the system's own refusal would be.
FileError ForeignLink(const std::string& path, const std::string& link) {
  const std::string which =
      link == path ? "it is a symbolic link" : "the symbolic link '" + link + "' on its way is one";
  return FileError(path, FileError::Action::writing, FileError::Cause::foreignLink,
                   which + " another user made in a folder shared with others, and such a link is not followed",
                   EACCES);
}

// The folder a path starts from: the root or the current folder.
OwnedDescriptor OpenStart(const std::string& path, bool absolute) {
  OwnedDescriptor start(::open(absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!start) throw Unwritable(path, errno);
  return start;
}

std::string LinkText(int link, const std::string& path) {
  std::string text(PATH_MAX, '\0');
  const ssize_t n = ::readlinkat(link, "", text.data(), text.size());
  if (n < 0) throw Unwritable(path, errno);
  text.resize(static_cast<std::size_t>(n));
  return text;
}

}  // namespace

TargetPlace LocateTarget(const std::string& path) {
  // Each step opens what the name holds now and goes on from there, so that
  // nothing renamed meanwhile changes what was checked.
  OwnedDescriptor folder = OpenStart(path, path.starts_with('/'));
  std::string where = path.starts_with('/') ? "/" : "";  // the folder's path, for messages
  std::deque<std::string> parts = PartsOf(path);
  int links = 0;
  while (!parts.empty()) {
    std::string part = std::move(parts.front());
    parts.pop_front();
    const bool last = parts.empty();
    if (part == "." || part == "..") {
      if (last) throw Unwritable(path, EISDIR);
      if (part == "..") {
        folder = OwnedDescriptor(::openat(folder.Get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!folder) throw Unwritable(path, errno);
        where = Joined(where, "..");
      }
      continue;
    }
    OwnedDescriptor at(::openat(folder.Get(), part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (!at) {
      if (errno == ENOENT && last) return {std::move(folder), std::move(part)};
      throw Unwritable(path, errno);
    }
    struct stat status {};
    if (::fstat(at.Get(), &status) != 0) throw Unwritable(path, errno);
    if (S_ISLNK(status.st_mode)) {
      struct stat holder {};
      if (::fstat(folder.Get(), &holder) != 0) throw Unwritable(path, errno);
      if (!MayFollow(holder, status)) throw ForeignLink(path, Joined(where, part));
      if (++links > maxLinks) throw Unwritable(path, ELOOP);
      const std::string target = LinkText(at.Get(), path);
      const std::deque<std::string> led = PartsOf(target);
      parts.insert(parts.begin(), led.begin(), led.end());
      if (target.starts_with('/')) {
        folder = OpenStart(path, true);
        where = "/";
      }
      continue;
    }
    if (last) return {std::move(folder), std::move(part)};
    if (!S_ISDIR(status.st_mode)) throw Unwritable(path, ENOTDIR);
    folder = std::move(at);
    where = Joined(where, part);
  }
  throw Unwritable(path, ENOENT);  // an empty path, or a link to nothing
}

}  // namespace files
