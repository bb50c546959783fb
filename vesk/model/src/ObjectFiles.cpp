/*
 * Saves and loads an object as a file holding a schema number and then the object's archive bytes,
 * and offers small helpers for file names. Saving writes a temporary file beside the target, syncs
 * it and renames it over the target, so a failed save leaves the old file in place. Loading reads
 * the whole file and checks the schema before the object is touched. Both trace a standard
 * exception and return false.
 */
#include "vesk/model/ObjectFiles.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "shared/util_trace.h"
#include "vesk/model/Archive.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/VeskObject.h"

namespace vesk {
namespace {

namespace fs = std::filesystem;

void TraceProblem(const char* operation, const std::string& fileName, const VeskObject* object) {
  *GetTraceStream() << "problem in " << operation << ": " << fileName << " ("
                    << (object ? object->GetRuntimeClass().name : std::string_view("null"))
                    << ")\n";
}

// Closes a descriptor and removes the temporary file unless it was kept.
class TemporaryFile {
public:
  // A file named by the pattern that will carry `mode` once renamed.
  TemporaryFile(std::string pattern, mode_t mode) : name_(std::move(pattern)) {
    // mkstemp replaces the X's in name_ itself, so name_ then holds the real file name.
    descriptor_ = mkstemp(name_.data());
    if (descriptor_ < 0) throw std::runtime_error("temporary file not created");
    // mkstemp creates the file for its owner alone, so the wanted permissions are set here.
    if (::fchmod(descriptor_, mode) != 0) {
      // The destructor does not run when a constructor throws, hence the cleanup by hand.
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

  void Write(const std::vector<std::uint8_t>& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
      // A write may take only part of the bytes or be interrupted by a signal, so the loop goes on
      // from done.
      const ssize_t n = ::write(descriptor_, bytes.data() + done, bytes.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) throw std::runtime_error("write failed");
      done += static_cast<std::size_t>(n);
    }
    if (::fsync(descriptor_) != 0) throw std::runtime_error("sync failed");
  }
  // The descriptor is forgotten even when closing fails, so a second call does nothing and returns
  // true.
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
  // The mask can only be read by setting it, so it is put back at once; a mask of 022 gives 0666 &
  // ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

bool IsAcceptedSchema(std::int32_t schema) {
  return schema >= 1 && schema <= static_cast<std::int32_t>(Archive::currentSchema);
}

}  // namespace

bool SerializeObjectToFile(VeskObject* object, const std::string& fileName) {
  try {
    Archive ar;
    ar.WriteInt(static_cast<std::int32_t>(Archive::currentSchema));
    SerializeObject(object, ar);
    const fs::path target(fileName);
    // The temporary file lies in the target's folder because rename cannot cross file systems.
    TemporaryFile file((target.parent_path() / (target.filename().string() + ".XXXXXX")).string(),
                       ModeForReplacing(fileName));
    file.Write(ar.Bytes());
    file.RenameTo(fileName);
    return true;
  } catch (const std::exception&) {
    TraceProblem("SerializeObjectToFile", fileName, object);
    return false;
  }
}

bool DeserializeObjectFromFile(VeskObject* object, const std::string& fileName,
                               const ClassCatalog& catalog) {
  try {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) throw std::runtime_error("file not opened");
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                          std::istreambuf_iterator<char>());
    if (in.bad()) throw std::runtime_error("read failed");
    Archive ar(bytes, catalog);
    const std::int32_t schema = ar.ReadInt();
    if (!IsAcceptedSchema(schema)) throw std::runtime_error("unknown schema");
    ar.SetObjectSchema(static_cast<unsigned>(schema));
    // The object is filled in place, so a failure partway can leave it partly loaded.
    SerializeObject(object, ar);
    return true;
  } catch (const std::exception&) {
    TraceProblem("DeserializeObjectFromFile", fileName, object);
    return false;
  }
}

// Without a current document only a PlayGround is serialized. Other objects are passed over
// silently, and the file functions still return true.
void SerializeObject(VeskObject* object, Archive& ar) {
  if (!object) return;
  if (GetCurrentDocument() || object->IsPlayGround()) object->Serialize(ar);
}

void SerializeObject(std::span<VeskObject* const> objects, Archive& ar) {
  if (!GetCurrentDocument()) return;
  for (VeskObject* object : objects)
    if (object) object->Serialize(ar);
}

void RemoveFile(const std::string& fileName) {
  std::error_code error;
  // For a file that is not there, remove returns false without an error, so that case is traced as
  // well.
  if (!fs::remove(fileName, error) || error)
    *GetTraceStream() << "File cannot be removed: " << fileName << "\n";
}

// The file is created and left behind empty to hold the name, so removing it is up to the caller.
// An empty string means failure.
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

// Takes the first pattern after a bar: Text|*.txt|All|*.* gives txt. The cut is at the pattern's
// first dot, so *.tar.gz gives tar.gz.
std::string FilterExtension(std::string_view filter) {
  const std::size_t start = filter.find("|*");
  if (start == std::string_view::npos) return {};
  std::string_view pattern = filter.substr(start + 2);
  pattern = pattern.substr(0, pattern.find('|'));
  const std::size_t dot = pattern.find('.');
  return std::string(dot == std::string_view::npos ? pattern : pattern.substr(dot + 1));
}

// Only the last extension goes: /a/b.c.txt becomes /a/b.c.
std::string BasePathOf(std::string_view path) {
  return fs::path(path).replace_extension().string();
}

std::string ProgramBasePath() {
  std::error_code error;
  // On Linux this link leads to the file of the running program.
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : BasePathOf(program.string());
}

}  // namespace vesk
