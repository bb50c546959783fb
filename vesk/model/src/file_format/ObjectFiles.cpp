/*
 * Stores single objects in files that begin with the schema number, and offers some helpers for
 * file names. WriteObjectFile and ReadObjectFile open the file, handle that number and run the
 * caller's function on the archive; they turn exceptions into a trace line and a false result.
 * SerializeObject is the function used for one object and lets a frame take one of two forms.
 */
#include "vesk/model/file_format/ObjectFiles.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "files/reading_file.h"
#include "files/replacing_file.h"

#include "shared/util_trace.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/VeskObject.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

void TraceProblem(const char* operation, const std::string& fileName, std::string_view what) {
  *GetTraceStream() << "problem in " << operation << ": " << fileName << " (" << what << ")\n";
}

std::string_view ClassOf(const VeskObject* object) {
  return object ? object->GetRuntimeClass().name : std::string_view("null");
}

// A frame's reference form begins with the class record of "PlayGround".
bool StartsWithFrameReference(Archive& ar) {
  static constexpr std::string_view name = "PlayGround";
  // The 16 bytes are FF FF, two for the schema, which may be anything, 0A 00 for the length and
  // then the name. Peek leaves them unread, and a shorter file simply does not match.
  const std::span<const std::uint8_t> head = ar.Peek(6 + name.size());
  return head.size() == 6 + name.size() && head[0] == 0xFF && head[1] == 0xFF &&
         head[4] == name.size() && head[5] == 0 &&
         std::equal(name.begin(), name.end(), head.begin() + 6);
}

// With a current document the frame is written with its class record, otherwise as bare fields.
// Reading accepts both forms, whether or not a document is current.
void SerializeFrame(PlayGround& frame, Archive& ar) {
  if (ar.IsStoring()) {
    if (GetCurrentDocument())
      ar.WriteObject(&frame);
    else
      frame.Serialize(ar);
    return;
  }
  // Read apart, so that a file cut short leaves the frame as it was.
  std::unique_ptr<PlayGround> read;
  if (StartsWithFrameReference(ar)) {
    read = ar.ReadOwnedObject<PlayGround>();
  } else {
    // The clone starts from the frame's present values, so whatever the record does not set stays
    // as it was.
    read = frame.Clone();
    read->Serialize(ar);
  }
  frame.CopyParameters(*read);
}

// The number is tested while still signed, so a negative one is refused before the cast to
// unsigned.
bool IsAcceptedSchema(std::int32_t schema) {
  return schema >= 1 && schema <= static_cast<std::int32_t>(Archive::currentSchema);
}

}  // namespace

// FinishStream has to run inside the callback, while the file is still open for writing, or its
// last piece would be missing. If write throws, it is skipped and the exception reaches the
// caller.
void ReplaceFileWithArchive(const std::string& fileName, const std::function<void(Archive&)>& write,
                            Keeping keeping) {
  files::ReplaceFile(
      fileName,
      [&write](files::ReplacingFile& file) {
        Archive ar([&file](std::span<const std::uint8_t> piece) { file.Write(std::as_bytes(piece)); });
        write(ar);
        ar.FinishStream();
      },
      keeping);
}

bool WriteObjectFile(const std::string& fileName, std::string_view what,
                     const std::function<void(Archive&)>& write, Keeping keeping, std::string* failure) {
  try {
    ReplaceFileWithArchive(
        fileName,
        [&write](Archive& ar) {
          ar.WriteInt(static_cast<std::int32_t>(Archive::currentSchema));
          write(ar);
        },
        keeping);
    return true;
  } catch (const std::exception& error) {
    TraceProblem("SerializeObjectToFile", fileName, what);
    if (failure) *failure = error.what();
    return false;
  }
}

bool ReadObjectFile(const std::string& fileName, std::string_view what,
                    const ClassCatalog& catalog, const std::function<void(Archive&)>& read,
                    ReadFault* fault) {
  std::optional<files::ReadingFile> file;
  std::optional<Archive> ar;
  bool begun = false;
  try {
    file.emplace(fileName);
    ar.emplace(file->Size(), [&file](std::span<std::uint8_t> into) { return file->Read(into.data(), into.size()); },
               catalog);
    const std::int32_t schema = ar->ReadInt();
    if (!IsAcceptedSchema(schema)) throw std::runtime_error("not a file this program wrote");
    begun = true;
    // Bare records carry no class record, so the number at the start of the file supplies their
    // schema.
    ar->SetObjectSchema(static_cast<unsigned>(schema));
    read(*ar);
    return true;
  } catch (const std::exception& exception) {
    TraceProblem("DeserializeObjectFromFile", fileName, what);
    // The first field tells whether the file could be opened at all. The position stays 0 until
    // the schema was accepted.
    if (fault) *fault = {ar.has_value(), begun ? ar->ReadPosition() : 0, exception.what()};
    return false;
  }
}

bool SerializeObjectToFile(VeskObject* object, const std::string& fileName, std::string* failure) {
  return WriteObjectFile(fileName, ClassOf(object), [object](Archive& ar) { SerializeObject(object, ar); },
                         Keeping::durable, failure);
}

bool DeserializeObjectFromFile(VeskObject* object, const std::string& fileName,
                               const ClassCatalog& catalog, ReadFault* fault) {
  return ReadObjectFile(fileName, ClassOf(object), catalog,
                        [object](Archive& ar) { SerializeObject(object, ar); }, fault);
}

// A frame can be stored without a current document. Other objects are then passed over without an
// error, as null is in any case.
void SerializeObject(VeskObject* object, Archive& ar) {
  if (!object) return;
  if (object->IsPlayGround())
    SerializeFrame(static_cast<PlayGround&>(*object), ar);
  else if (GetCurrentDocument())
    object->Serialize(ar);
}

// Neither a count nor class names are written, so reading needs objects of the same classes in the
// same order.
void SerializeObject(std::span<VeskObject* const> objects, Archive& ar) {
  if (!GetCurrentDocument()) return;
  for (VeskObject* object : objects)
    if (object) object->Serialize(ar);
}

// remove also returns false for a file that does not exist, so that is traced too.
void RemoveFile(const std::string& fileName) {
  std::error_code error;
  if (!fs::remove(fileName, error) || error)
    *GetTraceStream() << "File cannot be removed: " << fileName << "\n";
}

// mkstemp replaces the six X and creates the file, which the caller then has to remove. An empty
// name means failure.
std::string TempFileName() {
  std::error_code error;
  const fs::path folder = fs::temp_directory_path(error);
  if (error) return {};
  std::string name = (folder / "VSKXXXXXX").string();
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) return {};
  ::close(descriptor);
  return name;
}

// "Text|*.txt|" gives "txt": the part after "|*" is cut at the next bar and then after its first
// dot. Without "|*" the result is empty.
std::string FilterExtension(std::string_view filter) {
  const std::size_t start = filter.find("|*");
  if (start == std::string_view::npos) return {};
  std::string_view pattern = filter.substr(start + 2);
  pattern = pattern.substr(0, pattern.find('|'));
  const std::size_t dot = pattern.find('.');
  return std::string(dot == std::string_view::npos ? pattern : pattern.substr(dot + 1));
}

std::string BasePathOf(std::string_view path) {
  return fs::path(path).replace_extension().string();
}

std::string ProgramBasePath() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : BasePathOf(program.string());
}

}  // namespace vesk
