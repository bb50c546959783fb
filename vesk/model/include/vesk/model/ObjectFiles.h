#pragma once

#include <span>
#include <string>
#include <string_view>

namespace vesk {

class Archive;
class ClassCatalog;
class VeskObject;

// Writes the object in its own record form with the current document (a frame
// alone without one: the system parameter file), after the int schema 14.
// The file is replaced only once the whole record is written: a failure
// leaves any previous file as it was and no temporary file behind, traces
// "problem in SerializeObjectToFile" and returns false.
bool SerializeObjectToFile(VeskObject* object, const std::string& fileName);
// Reads the schema, then the object's record; objects the record names are
// created from `catalog`. A missing, short or bad file (schema outside 1-14)
// traces "problem in DeserializeObjectFromFile" and returns false.
bool DeserializeObjectFromFile(VeskObject* object, const std::string& fileName,
                               const ClassCatalog& catalog);
// The object's record: with a current document a model object serializes
// itself; without one only a frame does. Archive errors pass to the caller.
void SerializeObject(VeskObject* object, Archive& ar);
// Each object's record in turn, without a count, while a document is current.
void SerializeObject(std::span<VeskObject* const> objects, Archive& ar);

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
