#pragma once

#include <stdexcept>
#include <string>

namespace files {

// A file that could not be read or written, and why, in words for the user:
// what() is "'<path>' cannot be <read or written>: <reason>". The reason is
// the system's (errno's) in plain words, or a refusal of this library's own
// (a write-protected file, a named pipe opened as a document, a link another
// user planted).
class FileError : public std::runtime_error {
public:
  enum class Action { reading, writing };
  // What failed; `systemError` is errno, 0 for a refusal without one.
  enum class Cause {
    system,           // errno says it
    writeProtected,   // the file's permissions forbid writing
    notRegular,       // a named pipe, socket or device
    busy,             // another program is saving the same file
    foreignLink,      // a link another user made in a folder shared with others
  };

  // A failure the system reported with errno `systemError`.
  FileError(std::string path, Action action, int systemError);
  // A refusal of this library's own; `reason` completes "cannot be ...: ".
  FileError(std::string path, Action action, Cause cause, std::string reason, int systemError = 0);

  const std::string& path() const { return path_; }
  Action action() const { return action_; }
  Cause cause() const { return cause_; }
  // errno of the failure; 0 for a refusal without a system error.
  int systemError() const { return systemError_; }
  // The reason alone ("the folder does not exist").
  const std::string& reason() const { return reason_; }

private:
  std::string path_;
  Action action_;
  Cause cause_;
  int systemError_;
  std::string reason_;
};

// The reason errno `error` gives for a file being read or written: "the
// folder does not exist", "permission denied", "the name is too long", "the
// disk is full", ..., else the system's own text.
std::string ReasonOf(int error, FileError::Action action);

}  // namespace files
