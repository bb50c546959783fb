#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

class Archive;
class ClassCatalog;
class VeskObject;

// A durable file reaches the disk before it takes its name; a scratch file
// (an undo snapshot, read again only by this process) need not.
enum class Keeping { durable, scratch };

// An object file: the int schema 14, then what `write` writes. The file is
// replaced only once everything is written: a failure leaves any previous
// file as it was and no temporary file behind, traces "problem in
// SerializeObjectToFile" with the file and `what`, and returns false.
bool WriteObjectFile(const std::string& fileName, std::string_view what,
                     const std::function<void(Archive&)>& write, Keeping keeping = Keeping::durable);
// Where reading a file stopped and why, for a message to the user.
struct ReadFault {
  // The file could be opened: `offset` counts the bytes read when reading
  // stopped (0 for a file that does not begin as this program's do).
  bool opened = false;
  std::size_t offset = 0;
  std::string reason;
};

// Reads the schema (1-14) as the object schema of what follows, then lets
// `read` read; objects are created from `catalog`. A missing, short or bad
// file traces "problem in DeserializeObjectFromFile", tells `fault` when
// given, and returns false.
bool ReadObjectFile(const std::string& fileName, std::string_view what,
                    const ClassCatalog& catalog, const std::function<void(Archive&)>& read,
                    ReadFault* fault = nullptr);

// The object file of one object, as SerializeObject writes and reads it.
bool SerializeObjectToFile(VeskObject* object, const std::string& fileName);
bool DeserializeObjectFromFile(VeskObject* object, const std::string& fileName,
                               const ClassCatalog& catalog, ReadFault* fault = nullptr);
// The object's record: with a current document a model object serializes
// itself; without one only a frame does. A frame is written as a reference
// while a document is current, else as its bare record; a reader takes
// either form and copies the parameters read into the frame. Archive errors
// pass to the caller.
void SerializeObject(VeskObject* object, Archive& ar);
// Each object's record in turn, without a count, while a document is current.
void SerializeObject(std::span<VeskObject* const> objects, Archive& ar);

// Replaces the file's contents: written to a temporary file beside it and
// renamed at the end, keeping the old file's permissions. A failure throws
// and leaves the old file and no temporary file behind.
void ReplaceFile(const std::string& fileName, std::span<const std::uint8_t> bytes,
                 Keeping keeping = Keeping::durable);
// The same with what `write` writes to a storing archive, which hands it to
// the temporary file piece by piece: no block of the file's size is held. An
// exception from `write` passes to the caller as a failure does.
void ReplaceFileWithArchive(const std::string& fileName, const std::function<void(Archive&)>& write,
                            Keeping keeping = Keeping::durable);
// A file read from its start, piece by piece into the reader's own memory:
// reading a document of 70 MB whole into fresh memory cost a page fault per
// page at every open.
class FileInput {
public:
  // Throws when the file cannot be opened or is no regular file.
  explicit FileInput(const std::string& fileName);
  ~FileInput();
  FileInput(const FileInput&) = delete;
  FileInput& operator=(const FileInput&) = delete;
  // The file's size when it was opened.
  std::size_t Size() const { return size_; }
  // The next bytes into `into`, as many as are there up to its size; 0 at the
  // end. Throws when the file cannot be read.
  std::size_t Read(std::span<std::uint8_t> into);

private:
  std::string fileName_;
  int descriptor_ = -1;
  std::size_t size_ = 0;
};

// Deletes the file; a failure goes to the debug trace only.
void RemoveFile(const std::string& fileName);
// A new empty file "VSK..." in the temporary directory, made by the system;
// its full name (empty when none could be made).
std::string TempFileName();
// The extension of the first pattern of a file-dialog filter: "vsk" for
// "Vesk Files (*.vsk)|*.vsk|", "*" for "*.*"; empty without a "|*".
std::string FilterExtension(std::string_view filter);
// The path without the file name's extension ("/opt/a.b/bin/vesk.bin" gives
// "/opt/a.b/bin/vesk"); folder names keep their dots.
std::string BasePathOf(std::string_view path);
// BasePathOf the running program's file.
std::string ProgramBasePath();

}  // namespace vesk
