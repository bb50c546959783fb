#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "files/file_error.h"

// The one way the system writes a file. What is written goes to a temporary
// file in the target's folder, which is synced and then renamed over the
// target, so that the target holds either its old contents or all of the
// new ones, whatever fails and whenever the program stops.
//
// - A symbolic link stays: the file it leads to is replaced. In a folder
//   shared with others (sticky and writable by all, as /tmp) only a link
//   this user or the folder's owner made is followed; one another user made
//   is refused and named.
// - The replaced file's permissions (and, where the system allows, its
//   group) are kept; a new file gets the usual ones (0666 less the umask).
// - A target whose permissions forbid writing is refused as write-protected;
//   a folder, named pipe or device as no regular file.
// - The temporary file's name is made afresh and the file created where no
//   file was (TemporaryNameOf), so nothing another program put beside the
//   target stands in the way. It is removed on every failure; the next save
//   of the same file removes one of this user's that a stopped save left.
// - Every failure throws FileError naming the target as given and the
//   system's reason; the target is then as it was.
namespace files {

// A durable file reaches the disk before it takes its name; a scratch file
// (read again only by this process, as an undo snapshot) need not.
enum class Keeping { durable, scratch };

// A temporary file's name for `path`, made afresh, in the same folder: "." +
// the file's name + "." + twelve random letters and digits + ".saving". A
// name too long for that keeps what fits and a mark of the whole name, so
// that two long names never share their temporary names.
std::string TemporaryNameOf(const std::string& path);

// A file being replaced. Nothing is visible at the target until Commit.
class ReplacingFile {
public:
  // Follows links, checks the target, removes what this user's stopped saves
  // of it left and creates the temporary file. Throws FileError when the
  // target cannot be written, or while another save of it runs.
  explicit ReplacingFile(const std::string& path, Keeping keeping = Keeping::durable);
  // Removes the temporary file unless Commit succeeded.
  ~ReplacingFile();
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Appends the bytes; throws FileError (the disk is full, ...).
  void Write(std::span<const std::byte> bytes);
  void Write(std::string_view bytes) { Write(std::as_bytes(std::span(bytes.data(), bytes.size()))); }
  // The temporary file's descriptor, for a library that writes through its
  // own calls; it may seek, but must leave the descriptor open.
  int Descriptor() const { return descriptor_; }
  // Syncs the temporary file and renames it over the target. Throws
  // FileError; after a failure the target is as it was.
  void Commit();
  // A failure of the system's while writing through Descriptor, as Write
  // would have thrown it.
  [[noreturn]] void Fail(int systemError) const;

  // The path as given, which every error names.
  const std::string& Path() const { return path_; }

private:
  std::string path_;
  int folder_ = -1;        // the target's folder, the path's links followed
  std::string name_;       // the target's name there
  std::string temporary_;  // the temporary file's name there
  Keeping keeping_;
  int descriptor_ = -1;
  bool committed_ = false;
};

// The file replaced by `bytes`, as ReplacingFile does.
void ReplaceFile(const std::string& path, std::string_view bytes, Keeping keeping = Keeping::durable);
// The file replaced by what `write` writes; an exception from `write` ends
// the replacement, leaves the target as it was and passes to the caller.
void ReplaceFile(const std::string& path, const std::function<void(ReplacingFile&)>& write,
                 Keeping keeping = Keeping::durable);

// A text stream over a ReplacingFile, for writers that format with <<. A
// failed write sets badbit; Commit throws the failure that set it.
class ReplacingStream : public std::ostream {
public:
  explicit ReplacingStream(const std::string& path, Keeping keeping = Keeping::durable);
  ~ReplacingStream() override;
  // Throws the failure that set badbit, if one did.
  void Check() const;
  // Flushes and commits; throws FileError for any failure since opening.
  void Commit();
  const std::string& Path() const;

private:
  class Buffer;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace files
