#pragma once

#include <stdexcept>
#include <string_view>
#include <vector>

#include "files/file_error.h"
#include "shared/stdstring.h"
#include "ui/UiService.h"

// The file exception of the data layer's readers and writers, and the common
// file dialog (shown through the UI service).

// A failed file operation with its cause; thrown and caught by value.
class CFileException : public std::runtime_error {
public:
  enum Cause {
    none = 0,
    genericException = 1,
    fileNotFound = 2,
    badPath = 3,
    tooManyOpenFiles = 4,
    accessDenied = 5,
    invalidFile = 6,
    removeCurrentDir = 7,
    directoryFull = 8,
    badSeek = 9,
    hardIO = 10,
    sharingViolation = 11,
    lockViolation = 12,
    diskFull = 13,
    endOfFile = 14,
  };

  CFileException(int cause, int osError, std::string_view fileName);
  // A failure of the file writer or reader, with its reason.
  explicit CFileException(const files::FileError& error);
  // The cause that matches an errno value.
  static int CauseFromErrno(int error);

  int m_cause;
  int m_lOsError;
  CStdString m_strFileName;
  // Why, in words for the user; empty when only the cause is known.
  std::string m_reason;
};

// Type list of a file dialog from its "|"-separated form: description and
// patterns alternate, and an empty description ends the list
// ("DAT Files (*.dat)|*.dat||").
std::vector<ui::FileFilter> ParseFileFilter(std::string_view filter);

// The common open or save dialog.
class CWFileDialog {
public:
  // Flags with the values callers pass.
  static constexpr unsigned OFN_OVERWRITEPROMPT = 0x0002;
  static constexpr unsigned OFN_HIDEREADONLY = 0x0004;
  static constexpr unsigned OFN_SHOWHELP = 0x0010;
  static constexpr unsigned OFN_FILEMUSTEXIST = 0x1000;

  CWFileDialog(bool open, std::string_view defaultExtension = {},
               std::string_view fileName = {}, unsigned flags = 0,
               std::string_view filter = {});
  virtual ~CWFileDialog() = default;

  void SetInitialFolder(std::string_view folder) { request_.initialFolder = folder; }
  void SetTitle(std::string_view title) { request_.title = title; }
  // IDOK when the user chose a file, IDCANCEL otherwise.
  virtual int DoModal();
  CStdString GetPathName() const { return pathName_; }
  const ui::FileDialogRequest& Request() const { return request_; }

private:
  ui::FileDialogRequest request_;
  CStdString pathName_;
};
