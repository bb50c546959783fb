#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "shared/stdstring.h"
#include "ui/UiService.h"

// Thin file class, the file exception of the data layer's readers and writers,
// and the common file dialog (shown through the UI service).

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
  // The cause that matches an errno value.
  static int CauseFromErrno(int error);

  int m_cause;
  int m_lOsError;
  CStdString m_strFileName;
};

// An open file; closed by Close or on destruction. Failures are reported by
// the results, never thrown.
class CWFile {
public:
  // Access in the low two bits.
  static constexpr unsigned modeRead = 0x0000;
  static constexpr unsigned modeWrite = 0x0001;
  static constexpr unsigned modeReadWrite = 0x0002;
  // Sharing (bits 4 to 6) is accepted for callers that pass it; files are not
  // locked against other processes.
  static constexpr unsigned shareCompat = 0x0000;
  static constexpr unsigned shareExclusive = 0x0010;
  static constexpr unsigned shareDenyWrite = 0x0020;
  static constexpr unsigned shareDenyRead = 0x0030;
  static constexpr unsigned shareDenyNone = 0x0040;
  // Without modeCreate the file must exist; modeCreate alone makes a new empty
  // file; with modeNoTruncate an existing file is opened as it is.
  static constexpr unsigned modeCreate = 0x1000;
  static constexpr unsigned modeNoTruncate = 0x2000;

  CWFile() = default;
  ~CWFile();
  CWFile(const CWFile&) = delete;
  CWFile& operator=(const CWFile&) = delete;

  // Closes a file still open, then opens `fileName`; false when refused (the
  // reason stays in errno) or the access bits are invalid.
  bool Open(const char* fileName, unsigned flags);
  // True when count is 0 or exactly count bytes were read (written).
  bool Read(void* buffer, std::size_t count);
  bool Write(const void* buffer, std::size_t count);
  // Size in bytes; -1 when no file is open or the size cannot be read.
  std::int64_t GetLength() const;
  void Close();
  bool IsOpen() const { return m_hFile != -1; }

  int m_hFile = -1;  // descriptor; -1 when no file is open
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
