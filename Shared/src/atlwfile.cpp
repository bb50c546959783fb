#include "shared/atlwfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "ui/MessageBoxTypes.h"

CFileException::CFileException(int cause, int osError, std::string_view fileName)
    : std::runtime_error("file error " + std::to_string(cause) + ": " + std::string(fileName)),
      m_cause(cause),
      m_lOsError(osError),
      m_strFileName(fileName) {}

int CFileException::CauseFromErrno(int error) {
  switch (error) {
    case 0: return none;
    case ENOENT: return fileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG: return badPath;
    case EMFILE:
    case ENFILE: return tooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return accessDenied;
    case EBADF: return invalidFile;
    case ESPIPE: return badSeek;
    case EIO: return hardIO;
    case ETXTBSY: return sharingViolation;
    case ENOSPC:
    case EDQUOT: return diskFull;
    default: return genericException;
  }
}

CWFile::~CWFile() { Close(); }

bool CWFile::Open(const char* fileName, unsigned flags) {
  Close();
  if (fileName == nullptr) return false;
  int access;
  switch (flags & 0x3) {
    case modeRead: access = O_RDONLY; break;
    case modeWrite: access = O_WRONLY; break;
    case modeReadWrite: access = O_RDWR; break;
    default: errno = EINVAL; return false;
  }
  int creation = 0;
  if (flags & modeCreate) creation = (flags & modeNoTruncate) ? O_CREAT : O_CREAT | O_TRUNC;
  m_hFile = ::open(fileName, access | creation | O_CLOEXEC, 0666);
  return m_hFile != -1;
}

namespace {

// Repeats a partial read or write until `count` bytes went through.
template <typename Byte, typename Transfer>
bool transferAll(Byte* bytes, std::size_t count, Transfer transfer) {
  while (count > 0) {
    const ssize_t done = transfer(bytes, count);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    bytes += done;
    count -= static_cast<std::size_t>(done);
  }
  return true;
}

}  // namespace

bool CWFile::Read(void* buffer, std::size_t count) {
  return transferAll(static_cast<char*>(buffer), count,
                     [this](char* bytes, std::size_t n) { return ::read(m_hFile, bytes, n); });
}

bool CWFile::Write(const void* buffer, std::size_t count) {
  return transferAll(static_cast<const char*>(buffer), count, [this](const char* bytes, std::size_t n) {
    return ::write(m_hFile, bytes, n);
  });
}

std::int64_t CWFile::GetLength() const {
  struct stat status {};
  if (m_hFile == -1 || ::fstat(m_hFile, &status) != 0) return -1;
  return static_cast<std::int64_t>(status.st_size);
}

void CWFile::Close() {
  if (m_hFile == -1) return;
  ::close(m_hFile);
  m_hFile = -1;
}

std::vector<ui::FileFilter> ParseFileFilter(std::string_view filter) {
  std::vector<ui::FileFilter> filters;
  while (!filter.empty()) {
    const std::size_t bar = filter.find('|');
    const std::string_view description = filter.substr(0, bar);
    if (description.empty()) break;
    filter = bar == std::string_view::npos ? std::string_view() : filter.substr(bar + 1);
    const std::size_t end = filter.find('|');
    filters.push_back({std::string(description), std::string(filter.substr(0, end))});
    filter = end == std::string_view::npos ? std::string_view() : filter.substr(end + 1);
  }
  return filters;
}

CWFileDialog::CWFileDialog(bool open, std::string_view defaultExtension,
                           std::string_view fileName, unsigned flags, std::string_view filter) {
  request_.mode = open ? ui::FileDialogMode::Open : ui::FileDialogMode::Save;
  request_.defaultExtension = defaultExtension;
  request_.initialName = fileName;
  request_.filters = ParseFileFilter(filter);
  request_.fileMustExist = (flags & OFN_FILEMUSTEXIST) != 0;
  request_.confirmOverwrite = (flags & OFN_OVERWRITEPROMPT) != 0;
}

int CWFileDialog::DoModal() {
  const std::optional<std::string> chosen = ui::service().chooseFile(request_);
  if (!chosen) return IDCANCEL;
  pathName_ = *chosen;
  return IDOK;
}
