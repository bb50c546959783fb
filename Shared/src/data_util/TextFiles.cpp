#include "data_util/TextFiles.h"

#include <cerrno>
#include <string>

#include "data_util/DataErrors.h"
#include "shared/atlwfile.h"

namespace {

// Reports the failure errno names; without one the file ended early.
bool reportFileError(std::string_view fileName) {
  ThrowErrorFile(errno == 0 ? static_cast<int>(CFileException::endOfFile)
                            : CFileException::CauseFromErrno(errno),
                 fileName);
  return false;
}

}  // namespace

bool ReadTextFile(CStdString& text, std::string_view fileName) {
  CWFile file;
  if (!file.Open(std::string(fileName).c_str(), CWFile::modeRead)) return false;
  const std::int64_t length = file.GetLength();
  if (length < 0) return reportFileError(fileName);
  std::string bytes(static_cast<std::size_t>(length), '\0');
  errno = 0;
  if (!file.Read(bytes.data(), bytes.size())) return reportFileError(fileName);
  text = bytes.substr(0, bytes.find('\0'));
  return true;
}

bool WriteTextFile(std::string_view text, std::string_view fileName) {
  CWFile file;
  if (!file.Open(std::string(fileName).c_str(),
                 CWFile::modeCreate | CWFile::modeWrite | CWFile::shareExclusive))
    return false;
  errno = 0;
  if (!file.Write(text.data(), text.size())) return reportFileError(fileName);
  return true;
}
