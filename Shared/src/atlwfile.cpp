/*
 * Translates file failures into CFileException cause codes and wraps the user interface's file
 * dialog. A files::FileError passes through causeOf and, if it carries a system error,
 * CauseFromErrno. The dialog's constructor turns flags and a filter string into a request, which
 * DoModal sends.
 */
#include "shared/atlwfile.h"

#include <cerrno>

#include "ui/MessageBoxTypes.h"

CFileException::CFileException(int cause, int osError, std::string_view fileName)
    : std::runtime_error("file error " + std::to_string(cause) + ": " + std::string(fileName)),
      m_cause(cause),
      m_lOsError(osError),
      m_strFileName(fileName) {}

namespace {

// Busy is tested first, so a busy file reports a sharing violation whatever system error comes
// with it.
int causeOf(const files::FileError& error) {
  if (error.cause() == files::FileError::Cause::busy) return CFileException::sharingViolation;
  if (error.systemError() != 0) return CFileException::CauseFromErrno(error.systemError());
  return CFileException::accessDenied;  // write-protected, or no regular file
}

}  // namespace

CFileException::CFileException(const files::FileError& error)
    : CFileException(causeOf(error), error.systemError(), error.path()) {
  m_reason = error.reason();
}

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

// Splits description and pattern pairs. "Text|*.txt||" gives the pair Text and *.txt and leaves
// "|", whose empty description ends the loop. A last description without a bar gets an empty
// pattern.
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

// The path is stored only on IDOK; after a cancel pathName_ keeps what it held before.
int CWFileDialog::DoModal() {
  const std::optional<std::string> chosen = ui::service().chooseFile(request_);
  if (!chosen) return IDCANCEL;
  pathName_ = *chosen;
  return IDOK;
}
