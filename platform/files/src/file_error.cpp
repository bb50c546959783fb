/*
 * Turns a failed file operation into an exception whose text names the path, what could not be
 * done and why. A system error number becomes words in ReasonOf and then goes to the constructor
 * that takes a ready reason, so both constructors give the same form of text: ENOENT on reading a
 * yields "'a' cannot be read: the file does not exist".
 */
#include "files/file_error.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace files {
namespace {

std::string message(const std::string& path, FileError::Action action, const std::string& reason) {
  return "'" + path + "' cannot be " + (action == FileError::Action::reading ? "read" : "written") +
         ": " + reason;
}

}  // namespace

std::string ReasonOf(int error, FileError::Action action) {
  switch (error) {
    case ENOENT:
      // A save creates a missing file, so on writing ENOENT points to the folder instead.
      return action == FileError::Action::reading ? "the file does not exist" : "the folder does not exist";
    case ENOTDIR: return "a part of the path is not a folder";
    case EACCES:
    case EPERM: return "permission denied";
    case ENAMETOOLONG: return "the name is too long";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the disk quota is used up";
    case EFBIG: return "the file is too large";
    case EROFS: return "the file system is read-only";
    case EISDIR: return "it is a folder";
    case ELOOP: return "its symbolic links lead in a circle";
    case EIO: return "the disk reported an input/output error";
    default: {
      std::string text = std::strerror(error);
      // The cast matters: tolower is undefined for a negative char.
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

FileError::FileError(std::string path, Action action, int systemError)
    : FileError(std::move(path), action, Cause::system, ReasonOf(systemError, action), systemError) {}

// The base is built before the members, so message reads path and reason before they are moved
// from.
FileError::FileError(std::string path, Action action, Cause cause, std::string reason, int systemError)
    : std::runtime_error(message(path, action, reason)),
      path_(std::move(path)),
      action_(action),
      cause_(cause),
      systemError_(systemError),
      reason_(std::move(reason)) {}

}  // namespace files
