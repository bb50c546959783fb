#pragma once

#include <ios>
#include <istream>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "brevic/IBrevic.h"
#include "com/ptr.h"
#include "data_util/ProgressDialog.h"
#include "shared/stdstring.h"

namespace corvane {

// The base of every file handler: it reads a file into one new record of the
// running connection's held collection, or writes a record back to a file.
// By itself it handles plain text, one field per line ("Line0001", ...) in a
// sub-record named after the file.
//
// The handler works on the process-wide state of ConnectionState: the current
// file name (set by the constructor), the mode, the stream given in place of a
// file, and the connection that receives records, messages and events.
// File failures are thrown as CFileException (end of file: cause 14); failed
// record calls as com::ComError.
class HandleFile {
public:
  // Import mode opens the file for reading at once (nothing for a name with a
  // wildcard); export mode opens nothing until the first write.
  HandleFile(std::string_view fileName, std::string_view displayName = "Any",
             std::ios::openmode extraFlags = {});
  virtual ~HandleFile();
  HandleFile(const HandleFile&) = delete;
  HandleFile& operator=(const HandleFile&) = delete;

  // Whether the current list of lines has ended: the current line is blank.
  virtual bool IsListEnd(int n);
  // Checks and prepares the file before Scan reads it.
  virtual bool Prepare();
  virtual bool Open();
  // Reads the whole file into one new record.
  virtual bool Scan();
  // Tests the next line for the searched key of the query record.
  virtual bool Find();
  // One step of the import loop; false ends it.
  virtual bool Import();
  // Turns what was read into fields of the file's record.
  virtual bool Read();
  // Writes (part of) the handler's record; true asks to be called again.
  virtual bool Write();
  // Opens the current file for writing, or the buffer of the given stream,
  // once the record to write is known to exist. Handlers that refuse a target
  // override it and answer false (or throw) before anything is opened.
  virtual bool OpenExportOutput();

  // The import loop: mode 1 imports, mode 2 searches. Mode 1 answers whether
  // the file was read; mode 2 whether the key was found.
  bool RunImport(int mode);
  // The export of the handler's record to the current file name.
  bool RunExport();
  // One record of a pattern export, written to `target` without progress;
  // false when the handler refused the target.
  bool ExportItem(IBrevic* item, std::string_view target);

  // "Line0000" with its last characters replaced by the digits of n; eight or
  // more digits give the digits alone.
  static CStdString LineKey(long n);
  // The line number a key made by LineKey stands for; nothing for other keys.
  static std::optional<long> LineNumberOfKey(std::string_view key);

  int Count() const { return count_; }
  void AddCount(int n) { count_ += n; }
  IBrevic* Item() const { return item_.get(); }
  void SetItem(IBrevic* item) { item_ = item; }
  // Creates the handler's record; with `insert` it is also put at position 0
  // of the held collection with its Info and "~importLocation".
  void CreateItem(bool insert);

protected:
  bool InputOpen() const { return input_ != nullptr; }
  // True once a read found nothing more to read.
  bool InputAtEnd() const { return !input_ || endReached_; }
  bool OutputOpen() const { return output_ != nullptr; }
  // Reads the next line (without its LF or CR LF) into m_line; false when the
  // input ended while reading it (a last line without line end still arrives).
  bool GetLine();
  bool GetNonEmptyLine();
  // GetLine that throws the end-of-file exception when nothing was left.
  void NextLine();
  // Writes m_line and a line end.
  bool PutLine();
  // Reads up to n bytes; the number read. Fewer than asked ends the input.
  std::size_t ReadBytes(void* buffer, std::size_t n);
  // Bytes read in one piece, in storage that was not cleared before the read.
  struct Text {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    std::string_view View() const { return {bytes.get(), size}; }
  };
  // Reads what is left of the input in one piece, to its end should the file
  // have grown since it was opened.
  Text ReadRest();
  void WriteBytes(const void* buffer, std::size_t n);
  // Throws the file error that made the last write fail, if one did.
  void CheckOutput();
  // Back to where the last ReadBytes or GetLine started.
  void RestorePosition();
  // Opens `path` for reading in place of the current input. What is no
  // regular file (a named pipe) throws CFileException with the reason.
  bool OpenInput(const std::string& path);
  void CloseInput();
  // Opens the output: a buffer for the given stream, else the file through
  // the one file writer, which keeps the file as it was until CloseOutput.
  // A target that cannot be written (write-protected, no such folder) throws
  // CFileException with the reason.
  bool OpenOutput(const std::string& path);
  // Commits the file (a failure throws CFileException with the reason), or
  // flushes a stream buffer into the given stream; closes the output. An
  // output the handler is destroyed with is dropped, the file as it was.
  void CloseOutput();
  bool WritesToStream() const;

  // The record the base writes: FileRecord, which must exist (else a
  // com::ComError naming the file).
  com::ComPtr<IBrevic> RecordToWrite();
  void NotifyImported();
  // The record named after the current file (name with extension) under the
  // handler's record; the handler's record itself for a stream.
  com::ComPtr<IBrevic> FileRecord(bool create);
  // The record that `path` names under `record` (the record itself for an
  // empty path); with `create` a missing last record is made.
  static com::ComPtr<IBrevic> SubItemAt(IBrevic* record, std::string_view path, bool create);
  static void PutFieldAt(IBrevic* record, std::string_view key, const VARIANT& value,
                         std::string_view path);
  // Removes this handler's record from the held collection.
  void RemoveItem();

  bool StartProgress(int mode);
  void SetProgressText(std::string_view text, int line);
  bool ProgressStep(double percent);
  // 1 go on, 0 cancelled (the file fails), -1 stop and keep what was read.
  int UpdateProgress();
  // UpdateProgress at `offset` bytes past where the last read started.
  int UpdateProgressWithin(std::size_t offset);
  void EndProgress();

  const std::string& DisplayName() const { return displayName_; }
  int LineCount() const { return lineCount_; }

  std::string m_line;

private:
  void OpenStreams(int mode, const std::string& name);

  std::string displayName_;
  std::ios::openmode extraFlags_;
  std::unique_ptr<std::istream> input_;
  std::unique_ptr<std::ostream> output_;
  std::streamoff lineStart_ = 0;
  // Where the next read starts, counted as lines are read: asking the stream
  // costs a system call a line.
  std::streamoff readPosition_ = 0;
  std::streamoff inputEnd_ = 0;
  bool endReached_ = false;
  int lineCount_ = 0;
  int count_ = 0;
  com::ComPtr<IBrevic> item_;
  std::unique_ptr<ProgressDialog> progress_;
  bool cancelled_ = false;
  bool stopAll_ = false;
};

}  // namespace corvane
