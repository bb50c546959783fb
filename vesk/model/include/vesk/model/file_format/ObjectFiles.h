#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/replacing_file.h"

namespace vesk {

class Archive;
class ClassCatalog;
class VeskObject;

using files::Keeping;

// An object file: the int schema 14, then what `write` writes. The file is
// replaced only once everything is written: a failure leaves any previous
// file as it was and no temporary file behind, traces "problem in
// SerializeObjectToFile" with the file and `what`, puts what failed (the
// file and the system's reason) into `failure` when given and returns false.
bool WriteObjectFile(const std::string& fileName, std::string_view what,
                     const std::function<void(Archive&)>& write, Keeping keeping = Keeping::durable,
                     std::string* failure = nullptr);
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
// file, or one that is no regular file, traces "problem in
// DeserializeObjectFromFile", tells `fault` when given, and returns false.
bool ReadObjectFile(const std::string& fileName, std::string_view what,
                    const ClassCatalog& catalog, const std::function<void(Archive&)>& read,
                    ReadFault* fault = nullptr);

// The object file of one object, as SerializeObject writes and reads it.
bool SerializeObjectToFile(VeskObject* object, const std::string& fileName,
                           std::string* failure = nullptr);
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

// Replaces the file (files::ReplaceFile) with what `write` writes to a
// storing archive, which hands it to the temporary file piece by piece: no
// block of the file's size is held. An exception from `write` passes to the
// caller as a failure (files::FileError) does.
void ReplaceFileWithArchive(const std::string& fileName, const std::function<void(Archive&)>& write,
                            Keeping keeping = Keeping::durable);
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
