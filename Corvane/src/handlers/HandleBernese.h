#pragma once

#include <string_view>
#include <vector>

#include "BerneseLayout.h"
#include "HandleFile.h"

namespace corvane {

// Bernese coordinate files: imported into one record holding "DATUM:",
// "EPOCH:" and one sub-record per station (keyed by its name, one field per
// column); exported by copying the file the record came from and putting the
// record's current values into the copy.
class HandleBernese : public HandleFile {
public:
  explicit HandleBernese(std::string_view fileName) : HandleFile(fileName, "Bernese") {}

  // At the end of a file with problems, asks whether to skip the file; OK
  // removes this file's record.
  bool Import() override;
  bool Read() override;
  // Copies the import file to the open output in one pass; always false.
  bool Write() override;
  // Refuses, before opening anything, a target that is the import file
  // itself (however its path is spelt) or a record without import file.
  bool OpenExportOutput() override;

private:
  void ReadHeader();
  void ImportStation(const std::vector<bernese::Word>& words);
  // The word of a numeric column as a finite number; for any other word a
  // message says why, naming the file and line where it can.
  bool ColumnNumber(std::string_view column, std::string_view word, double& number);
  // Puts the record's values into the current line; true when it changed.
  bool ExportHeader(const std::vector<bernese::Word>& words);
  bool ExportStation(const std::vector<bernese::Word>& words);
  CStdString ImportLocation();

  bool headerSeen_ = false;
  std::vector<bernese::BerneseColumn> columns_;
};

}  // namespace corvane
