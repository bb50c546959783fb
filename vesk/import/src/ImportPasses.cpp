// The passes of the import dialog: the load, the Import and Select All passes
// and the export, with their progress display and abort requests.

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

#include "files/reading_file.h"
#include "files/replacing_file.h"
#include "shared/MemoryPages.h"
#include "shared/ScopeExit.h"
#include "shared/util_text.h"
#include "ui/UiService.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/import/ImportErrors.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/UserMessages.h"
#include "vesk_resources_strings.h"

namespace vesk {

// A pass runs while one of these lives; commands wait for its end.
class DataImportDialog::PassScope {
public:
  // A depth rather than a flag, so a pass started within another does not announce the end of the
  // outer one.
  explicit PassScope(DataImportDialog& dialog) : dialog_(dialog) { ++dialog_.passDepth_; }
  ~PassScope() { --dialog_.passDepth_; }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

private:
  DataImportDialog& dialog_;
};

namespace {

// Lines used up in the middle of a record end a pass with what it counted.
template <class Pass>
int CountUntilEndOfLines(Pass&& pass, const int& passCount) {
  try {
    return pass();
  } catch (const ImportFileError& error) {
    // Other causes are real failures and go on to the caller. passCount comes by reference, so it
    // holds the count at the moment the lines ran out.
    if (error.GetCause() != ImportFileError::Cause::endOfFile) throw;
    return passCount;
  }
}

}  // namespace

// Reads the file line by line and lets LineItemData judge each one; it may read on by itself. Zero
// data ends the load, as does imported, which means that elements were made directly and no list
// is needed. Returns the data of the last line, or 0 after an abort or a failure.
ItemData DataImportDialog::LoadFile() {
  PassScope pass(*this);
  ResetImport();
  if (!BeginProgress(passLoad)) return 0;
  ItemData data = 0;
  bool aborted = false;
  bool empty = false;
  {
    ui::WaitCursor wait;
    view_->ClearLines();
    currentLineIndex = -1;
    try {
      files::CheckRegularFile(path);
      // Binary mode keeps every byte, so that the lengths ReadRawLine adds up match positions in
      // the file.
      auto file = std::make_unique<std::ifstream>(path, std::ios::binary);
      if (!*file)
        throw ImportFileError(ImportFileError::Cause::access,
                              "'" + path + "' cannot be opened: " + std::strerror(errno));
      file->seekg(0, std::ios::end);
      fileLength_ = file->tellg();
      file->seekg(0);
      file_ = std::move(file);
      readPosition_ = 0;
      while (ReadRawLine()) {
        data = LineItemData();
        if (data == 0 || imported) break;
        const int step = AddLine(currentLine, data);
        if (step == abortPass) aborted = true;
        if (step != goOn) break;
      }
      empty = !aborted && ReportIfEmpty();
    } catch (const ImportTextError& error) {
      // Unlike the failures below, this one keeps data from the last line that was taken, so the
      // lines before the bad one still count as loaded.
      AddMessage(error.what(), currentLineIndex);
    } catch (const ImportFileError& error) {
      if (error.GetCause() == ImportFileError::Cause::endOfFile)
        AddMessage(ModelString(vesk_resources::IDS_READ_BEYOND_END), currentLineIndex);
      else
        ReportException(error, 0);
      data = 0;
    } catch (const std::exception& error) {
      ReportException(error, 0);
      data = 0;
    }
  }
  // Reached after failures too, since they are caught above. Later passes rely on it: without a
  // file, UpdateFileProgress reports nothing.
  CloseFile();
  EndProgress();
  if (aborted) {
    // The lines read so far stay, but they are no longer the file's.
    CutTitle("");
    return 0;
  }
  if (imported && data != 0) AfterPass();
  std::string suffix;
  // The path goes into the title after a full load, an empty file or a stop that keeps its
  // results; a plain abort leaves it out.
  if ((data != 0 || empty) && (!abortFlag || abortAllFlag)) {
    suffix = ": " + path;
    if (abortAllFlag) suffix += " - incomplete";
  }
  CutTitle(suffix);
  return data;
}

int DataImportDialog::ExportFile() {
  PassScope pass(*this);
  ResetImport();
  // WriteLine collects the export here. With no file open, the size of this text also serves as
  // the file position.
  exportText_.clear();
  int result = 0;
  try {
    result = WriteExport();
    // Written whole or not at all: a failed export leaves the old file.
    if (result != 0)
      files::ReplaceFile(path, exportText_);
  } catch (const std::exception& error) {
    ReportException(error, 0);
    result = 0;
  }
  exportText_.clear();
  if (imported && result != 0) AfterPass();
  return result;
}

bool DataImportDialog::OnImport() {
  // Mode 0 makes ParseLines select lines, so one left over from Select All must not reach an
  // import.
  if (selectionMode == 0) selectionMode = -1;
  PassScope pass(*this);
  // Runs after the result is in count, so setting passCount to -1 does not lose it.
  const ScopeExit betweenPasses([this] { passCount = -1; });
  ui::WaitCursor wait;
  dryRun = false;
  firstLineOfPass = -1;
  view_->ClearMessages();
  int count = 0;
  if (BeginProgress(passImport)) {
    {
      // The inner block ends the progress display before AfterPass runs, also when the pass
      // throws.
      const ScopeExit progressEnded([this] { EndProgress(); });
      count = CountUntilEndOfLines([this] { return ParseLines(); }, passCount);
    }
    if (count > 0) AfterPass();
  }
  return count > 0;
}

void DataImportDialog::OnSelectAllItems() {
  selectionMode = 0;
  ui::WaitCursor wait;
  if (view_->LineCount() > 0) {
    PassScope pass(*this);
    const ScopeExit betweenPasses([this] { passCount = -1; });
    view_->DeselectAllLines();
    // The same ParseLines serves as import and as selection; the dry run keeps derived readers
    // from adding anything.
    dryRun = true;
    firstLineOfPass = -1;
    CountUntilEndOfLines([this] { return ParseLines(); }, passCount);
    AfterPass();
  }
}

int DataImportDialog::ParseLines() {
  ResetPassCount();
  if (selectionMode == 0) {
    for (int index = 0; index < view_->LineCount(); ++index) {
      view_->SelectLine(index, true);
      ++passCount;
    }
  } else {
    selectedItems_.clear();
    for (const int index : view_->SelectedLines()) {
      selectedItems_.push_back(ItemFromLineData(view_->LineData(index)));
      ++passCount;
    }
  }
  return passCount;
}

// Clears the requests of the previous pass, which would otherwise stop this one at its first
// report. The view's own bar is used when the view is shown; otherwise a progress dialog is made,
// and whether it exists tells the other progress methods which display to use.
bool DataImportDialog::BeginProgress(int kind) {
  const int textId = kind == passLoad ? vesk_resources::IDS_READING : vesk_resources::IDS_IMPORTING;
  const std::string text = FormatModelString(textId, {path});
  abortFlag = false;
  abortAllFlag = false;
  stopReported_ = false;
  if (view_->IsShown() && !showing_) {
    view_->SetStatusText(ModelString(vesk_resources::IDS_PRESS_CTRL_S) + text);
    view_->ShowProgressBar(true);
    return true;
  }
  progressDialog_ = std::make_unique<ImportProgressDialog>("", text, "");
  if (progressDialog_->Create()) return true;
  progressDialog_.reset();
  return false;
}

void DataImportDialog::EndProgress() {
  if (progressDialog_) {
    progressDialog_.reset();
    return;
  }
  view_->ShowProgressBar(false);
  view_->SetStatusText("");
}

int DataImportDialog::ReportProgress(double percent) {
  // Cut to whole steps from 0 to 100: 12.7 shows 12 and 137.5 shows 100.
  const int position = percent > 0 ? static_cast<int>(std::min(percent, 100.0)) : 0;
  if (progressDialog_)
    progressDialog_->SetPosition(position);
  else
    view_->SetProgressPosition(position);
  // Lets key presses and the Cancel button take effect during the pass. A failure here stops the
  // pass even though no abort flag is set.
  if (!view_->ProcessPendingEvents()) return 0;
  if (progressDialog_) {
    // Added to what the keys asked for, which the window's Cancel must not
    // take back.
    abortFlag = abortFlag || progressDialog_->Cancelled();
    abortAllFlag = abortAllFlag || progressDialog_->ShiftAtCancel();
  } else {
    view_->Repaint();
  }
  return abortFlag ? 0 : 1;
}

// Turns a stop request into a step for the reader: abortPass drops the load, stopKeeping ends it
// with what was read. A file position of 512 in 2048 bytes shows 25 percent.
int DataImportDialog::UpdateFileProgress() {
  if (!file_ || stopReported_) return goOn;
  const double percent =
      fileLength_ > 0 ? static_cast<double>(filePosition) * 100.0 / fileLength_ : 0.0;
  if (ReportProgress(percent) != 0) return goOn;
  if (!abortAllFlag) return abortPass;
  // stopKeeping is returned once per pass; later calls return goOn, so a reader can still run on
  // to the end of the file.
  stopReported_ = true;
  view_->ClearLines();
  return stopKeeping;
}

void DataImportDialog::SetProgressText(std::string_view text, int line) {
  if (progressDialog_)
    progressDialog_->SetDescription(line < 2 ? 1 : 2, text);
  else
    view_->SetStatusText(text);
}

int DataImportDialog::AddLine(std::string_view text, ItemData data) {
  // A blank line is not listed and leaves currentLineIndex where it was.
  if (TrimmedView(text).empty()) return goOn;
  currentLineIndex = view_->AppendLine(text, data);
  return UpdateFileProgress();
}

void DataImportDialog::RecordFilePosition() {
  // Taken before a line is read or written, so it is the offset at which that line starts.
  filePosition = file_ ? readPosition_ : static_cast<std::int64_t>(exportText_.size());
}

void DataImportDialog::SeekFile(std::int64_t position) {
  if (!file_) return;
  // A stream that has met its end refuses to seek until its state is cleared. readPosition_ is
  // counted, not asked from the stream, so it has to be set along with it.
  file_->clear();
  file_->seekg(position);
  readPosition_ = position;
}

bool DataImportDialog::ReadRawLine() {
  if (!file_) return false;
  RecordFilePosition();
  if (!std::getline(*file_, currentLine)) {
    if (file_->bad())
      throw ImportFileError(ImportFileError::Cause::access, "'" + path + "' cannot be read.");
    // Closing at the end makes further calls return false at once.
    CloseFile();
    currentLine.clear();
    return false;
  }
  // The line and its line break, which the last line may lack.
  readPosition_ += static_cast<std::int64_t>(currentLine.size()) + (file_->eof() ? 0 : 1);
  // Comes after the counting, because the carriage return is a byte of the file: "abc" with CR and
  // LF counts as 4 plus 1.
  if (currentLine.ends_with('\r')) currentLine.pop_back();
  return true;
}

std::int64_t DataImportDialog::ReadRestOfFile(std::vector<char>& text) {
  const std::int64_t start = readPosition_;
  text.clear();
  if (!file_) return start;
  // The length found at opening, then whatever the file has grown by since.
  constexpr std::size_t piece = std::size_t{1} << 16;
  // Never below zero, even if the position lies past the length found at opening.
  std::size_t wanted = static_cast<std::size_t>(std::max<std::int64_t>(fileLength_ - start, 0));
  // Room for the read that finds the end, so that it moves nothing, its
  // pages brought in with one call rather than a fault each.
  ReservePopulated(text, wanted + piece);
  // The first read asks for the expected rest, later ones for 64 KiB each, until one comes up
  // short. With 100000 bytes left, the first read gets them all and the second gets none and ends
  // the loop.
  for (std::size_t read = 0; *file_; wanted = piece) {
    text.resize(read + wanted);
    file_->read(text.data() + read, static_cast<std::streamsize>(wanted));
    read += static_cast<std::size_t>(file_->gcount());
    text.resize(read);
  }
  if (file_->bad()) throw ImportFileError(ImportFileError::Cause::access, "'" + path + "' cannot be read.");
  readPosition_ = start + static_cast<std::int64_t>(text.size());
  return start;
}

void DataImportDialog::CloseFile() { file_.reset(); }

bool DataImportDialog::ReportIfEmpty() {
  // In list mode a file of nothing but blank lines counts as empty too; in direct mode only the
  // length tells.
  if (fileLength_ != 0 && (directMode || view_->LineCount() != 0)) return false;
  AddMessage(FormatModelString(vesk_resources::IDS_FILE_EMPTY, {path}), -1);
  return true;
}

void DataImportDialog::WriteLine(std::string_view text) {
  RecordFilePosition();
  exportText_ += text;
  exportText_ += '\n';
}

}  // namespace vesk
