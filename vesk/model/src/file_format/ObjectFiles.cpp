#include "vesk/model/file_format/ObjectFiles.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <vector>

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
  const std::span<const std::uint8_t> head = ar.Peek(6 + name.size());
  return head.size() == 6 + name.size() && head[0] == 0xFF && head[1] == 0xFF &&
         head[4] == name.size() && head[5] == 0 &&
         std::equal(name.begin(), name.end(), head.begin() + 6);
}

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
    read = frame.Clone();
    read->Serialize(ar);
  }
  frame.CopyParameters(*read);
}

// Closes a descriptor and removes the temporary file unless it was kept.
class TemporaryFile {
public:
  // A file named by the pattern that will carry `mode` once renamed.
  TemporaryFile(std::string pattern, mode_t mode) : name_(std::move(pattern)) {
    descriptor_ = mkstemp(name_.data());
    if (descriptor_ < 0) throw std::runtime_error("temporary file not created");
    if (::fchmod(descriptor_, mode) != 0) {
      Close();
      ::unlink(name_.c_str());
      throw std::runtime_error("temporary file not prepared");
    }
  }
  ~TemporaryFile() {
    Close();
    if (!kept_) ::unlink(name_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("write failed");
      done += static_cast<std::size_t>(n);
    }
  }
  void Sync(Keeping keeping) {
    if (keeping == Keeping::durable && ::fsync(descriptor_) != 0) throw std::runtime_error("sync failed");
  }
  bool Close() {
    if (descriptor_ < 0) return true;
    const int result = ::close(descriptor_);
    descriptor_ = -1;
    return result == 0;
  }
  // Closes the file and gives it the final name.
  void RenameTo(const std::string& fileName) {
    if (!Close() || std::rename(name_.c_str(), fileName.c_str()) != 0)
      throw std::runtime_error("file not replaced");
    kept_ = true;
  }

private:
  std::string name_;
  int descriptor_ = -1;
  bool kept_ = false;
};

// The permissions of the file being replaced, else those a new file gets.
mode_t ModeForReplacing(const std::string& fileName) {
  struct stat status {};
  if (::stat(fileName.c_str(), &status) == 0) return status.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool IsAcceptedSchema(std::int32_t schema) {
  return schema >= 1 && schema <= static_cast<std::int32_t>(Archive::currentSchema);
}

}  // namespace

namespace {

// The file's contents written by `write` into a temporary file beside it,
// which takes the file's name at the end.
void ReplaceFileWith(const std::string& fileName, Keeping keeping,
                     const std::function<void(TemporaryFile&)>& write) {
  const fs::path target(fileName);
  TemporaryFile file((target.parent_path() / (target.filename().string() + ".XXXXXX")).string(),
                     ModeForReplacing(fileName));
  write(file);
  file.Sync(keeping);
  file.RenameTo(fileName);
}

}  // namespace

void ReplaceFile(const std::string& fileName, std::span<const std::uint8_t> bytes, Keeping keeping) {
  ReplaceFileWith(fileName, keeping, [bytes](TemporaryFile& file) { file.Write(bytes); });
}

void ReplaceFileWithArchive(const std::string& fileName, const std::function<void(Archive&)>& write,
                            Keeping keeping) {
  ReplaceFileWith(fileName, keeping, [&write](TemporaryFile& file) {
    Archive ar([&file](std::span<const std::uint8_t> piece) { file.Write(piece); });
    write(ar);
    ar.FinishStream();
  });
}

FileInput::FileInput(const std::string& fileName)
    : fileName_(fileName), descriptor_(::open(fileName.c_str(), O_RDONLY | O_CLOEXEC)) {
  if (descriptor_ < 0) throw std::runtime_error("file '" + fileName + "' not opened");
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor_);
    throw std::runtime_error("file '" + fileName + "' not read");
  }
  size_ = static_cast<std::size_t>(status.st_size);
}

FileInput::~FileInput() { ::close(descriptor_); }

std::size_t FileInput::Read(std::span<std::uint8_t> into) {
  for (;;) {
    const ssize_t n = ::read(descriptor_, into.data(), into.size());
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) throw std::runtime_error("file '" + fileName_ + "' not read");
  }
}

bool WriteObjectFile(const std::string& fileName, std::string_view what,
                     const std::function<void(Archive&)>& write, Keeping keeping) {
  try {
    ReplaceFileWithArchive(
        fileName,
        [&write](Archive& ar) {
          ar.WriteInt(static_cast<std::int32_t>(Archive::currentSchema));
          write(ar);
        },
        keeping);
    return true;
  } catch (const std::exception&) {
    TraceProblem("SerializeObjectToFile", fileName, what);
    return false;
  }
}

bool ReadObjectFile(const std::string& fileName, std::string_view what,
                    const ClassCatalog& catalog, const std::function<void(Archive&)>& read,
                    ReadFault* fault) {
  std::optional<FileInput> file;
  std::optional<Archive> ar;
  bool begun = false;
  try {
    file.emplace(fileName);
    ar.emplace(file->Size(), [&file](std::span<std::uint8_t> into) { return file->Read(into); }, catalog);
    const std::int32_t schema = ar->ReadInt();
    if (!IsAcceptedSchema(schema)) throw std::runtime_error("not a file this program wrote");
    begun = true;
    ar->SetObjectSchema(static_cast<unsigned>(schema));
    read(*ar);
    return true;
  } catch (const std::exception& exception) {
    TraceProblem("DeserializeObjectFromFile", fileName, what);
    if (fault) *fault = {ar.has_value(), begun ? ar->ReadPosition() : 0, exception.what()};
    return false;
  }
}

bool SerializeObjectToFile(VeskObject* object, const std::string& fileName) {
  return WriteObjectFile(fileName, ClassOf(object), [object](Archive& ar) { SerializeObject(object, ar); });
}

bool DeserializeObjectFromFile(VeskObject* object, const std::string& fileName,
                               const ClassCatalog& catalog, ReadFault* fault) {
  return ReadObjectFile(fileName, ClassOf(object), catalog,
                        [object](Archive& ar) { SerializeObject(object, ar); }, fault);
}

void SerializeObject(VeskObject* object, Archive& ar) {
  if (!object) return;
  if (object->IsPlayGround())
    SerializeFrame(static_cast<PlayGround&>(*object), ar);
  else if (GetCurrentDocument())
    object->Serialize(ar);
}

void SerializeObject(std::span<VeskObject* const> objects, Archive& ar) {
  if (!GetCurrentDocument()) return;
  for (VeskObject* object : objects)
    if (object) object->Serialize(ar);
}

void RemoveFile(const std::string& fileName) {
  std::error_code error;
  if (!fs::remove(fileName, error) || error)
    *GetTraceStream() << "File cannot be removed: " << fileName << "\n";
}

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
