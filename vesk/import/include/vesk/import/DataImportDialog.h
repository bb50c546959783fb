#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data_util/ProgressDialog.h"
#include "vesk/import/ImportDialogView.h"
#include "vesk/import/LineFields.h"

namespace vesk {

class CVeskDoc;

// The progress window of a pass that starts before the dialog is on the
// screen: the data layer's progress dialog.
using ImportProgressDialog = ProgressDialog;

// A key going down or up, by its virtual-key code.
struct KeyMessage {
  static constexpr int shift = 16;
  static constexpr int control = 17;
  static constexpr int escape = 27;
  static constexpr int upperS = 83;
  static constexpr int lowerS = 115;

  bool down = true;
  int virtualKey = 0;
};

// Lines a direct pass keeps for later: while `fromList` is on, the file's
// lines are read from `lines` instead; lines given back by the reader come
// before the file's next ones.
struct ImportLines {
  std::deque<std::string> lines;
  bool fromList = false;
  std::deque<std::string> givenBack;

  void Clear() {
    lines.clear();
    fromList = false;
    givenBack.clear();
  }
};

// The frame every import (and the writing of an engine input file) runs in:
// the file's lines in a list the user selects from, passes over them that
// report into a messages list, progress with abort keys, undo of a pass, and
// the line details. An importer derives from it and supplies the parsing
// through the protected hooks; a window (ImportDialogView) shows it and hands
// it its events. Without Qt, so importers parse without a window system.
//
// Passes (the load, Import, Select All, the export) run on the user-interface
// thread. While one runs, the window handles its waiting events in
// ReportProgress but holds back user input: only the abort keys (Ctrl+S
// discards, Ctrl+Shift+S keeps what was read) and the progress window's
// Cancel act at once. Cancel (Esc) and the close box wait for the end of the
// command the pass runs in, and no other command starts meanwhile.
class DataImportDialog {
public:
  // Commands of the buttons and the menu, and the two ways out.
  static constexpr int commandImport = 1024;
  static constexpr int commandSelectAll = 1004;
  static constexpr int commandDone = 1048;
  static constexpr int commandCancel = 2;
  static constexpr int commandClose = 16;
  static constexpr int commandLoadFile = 32841;
  static constexpr int commandPrintImport = 32842;
  static constexpr int commandUndo = 32836;
  static constexpr int commandReadHeader = 32847;
  static constexpr int commandProperties = 32840;

  // Pass kinds of BeginProgress.
  static constexpr int passLoad = 1;
  static constexpr int passImport = 2;

  // Results of the progress and abort checks.
  static constexpr int goOn = 1;
  static constexpr int stopKeeping = 0;
  static constexpr int abortPass = -1;

  // The dialog on the file: with an empty path it asks for one (an open
  // dialog for reading, a save dialog for writing, with the filter); an empty
  // filter gives DefaultImportFilter.
  DataImportDialog(std::string_view path, std::string_view filter, bool exportMode);
  virtual ~DataImportDialog();
  DataImportDialog(const DataImportDialog&) = delete;
  DataImportDialog& operator=(const DataImportDialog&) = delete;

  // The window, borrowed; set before Initialise and cleared (null) when it goes.
  void AttachView(ImportDialogView* view) { view_ = view; }
  ImportDialogView* GetView() const { return view_; }
  // The document the dialog imports into and the undo snapshot taken when it
  // opened, which undoing the import restores (RunImportDialog sets them).
  void SetOpeningSnapshot(CVeskDoc* document, std::uint32_t snapshotHolderId);

  // Events of the window. Each runs as one command (see the class comment).
  // Dialog initialisation: title, the Import button's text, the first load.
  void Initialise();
  // The first showing: layout, and the pass of the direct mode.
  void FirstShow();
  // A button or menu command, Cancel or the close box.
  void Command(int commandId);
  virtual bool IsCommandEnabled(int commandId) const;
  // The user changed the selection of the lines list.
  void LinesSelectionChanged();
  void LinesDoubleClicked();
  void MessageSelected(int messageIndex);
  // Every key for the dialog, its controls and its progress window comes here
  // first: Shift and Ctrl are tracked process-wide, and "S" with Ctrl down
  // asks for an abort (with Shift too: stop and keep). 0: the key goes on to
  // its window as usual.
  int KeyFilter(const KeyMessage& key);

  bool IsPassRunning() const { return passDepth_ > 0; }
  // Whether EndDialog ran, and with which result.
  bool HasEnded() const { return ended_; }
  int GetResult() const { return result_; }
  const std::string& GetPath() const { return path; }
  const std::string& GetFilter() const { return filter; }

  // An empty text sets the default filter; otherwise the filter's closing
  // "||" is cut to "|" and the text goes behind it (where < 0), in front of
  // it (where > 0) or in its place (0).
  void AddFilter(std::string_view text, int where);

protected:
  // --- Hooks an importer replaces ---
  // Yes, No or Cancel to importing directly: Cancel sets abortFlag, Yes
  // directMode; the result is directMode.
  virtual int AskDirectImport();
  // The item data of the line just read (currentLine); 0 ends the load.
  virtual ItemData LineItemData() { return 1; }
  // Writes the export through WriteLine; 0 when it failed.
  virtual int WriteExport() { return 1; }
  // Prints the import to the file; 0 when nothing was printed.
  virtual int PrintImport(const std::string&) { return 0; }
  virtual void ResetImport();
  virtual void AfterPass();
  virtual void UndoImport();
  // The pass over the lines: the number of items it counted.
  virtual int ParseLines();
  virtual ItemData ItemFromLineData(ItemData data) { return data; }
  virtual void DoneHook() {}
  // False when the pass cannot show its progress (and does not run).
  virtual bool BeginProgress(int kind);
  virtual void EndProgress();
  virtual void ReadHeader() {}
  virtual void OnInitDialog();
  virtual void OnShowWindow();
  virtual void OnDone();
  virtual void OnCancel();
  // Fills the open details window for a line (empty text and 0 for none).
  virtual void ShowLineDetails(LineDetailsGrid& grid, std::string_view text, ItemData data);
  // The Import pass; true when it counted something.
  virtual bool OnImport();
  // Dispatches the commands; an importer with commands of its own handles
  // them and passes the others on.
  virtual void OnCommand(int commandId);

  // --- Services for importers ---
  // Moves the progress bar, handles the waiting events and reads the abort
  // requests: goOn, or stopKeeping after an abort (or when quitting).
  int ReportProgress(double percent);
  // Progress by the position in the file being read: goOn, stopKeeping
  // after Ctrl+Shift+S (the lines list is emptied; later calls go on),
  // abortPass after Ctrl+S.
  int UpdateFileProgress();
  // Line 0 or 1: the first description line of the progress window (the
  // status text without one); else the second.
  void SetProgressText(std::string_view text, int line);
  // Appends a line that is not blank and reports the file progress (goOn
  // for a blank line).
  int AddLine(std::string_view text, ItemData data);
  // Marker 1 for every line a pass read, 0 for every record it took: Select
  // All selects the importable lines, Import deselects what it took.
  void MarkLine(int index, int marker);
  void ResetPassCount();
  // "%d %s(s) imported" (exported) with passCount, on the first message line.
  void ReportCount(std::string_view typeName);
  void AddMessage(std::string_view text, int lineIndex);
  // Writes the text and a line break to the export.
  void WriteLine(std::string_view text);
  void RecordFilePosition();
  void SeekFile(std::int64_t position);
  // The next line of the file into currentLine, without its line break;
  // false at the end, which closes the file.
  bool ReadRawLine();
  // The rest of the file whole into `text`, from where the next line starts:
  // the position it started at. The file stays open at its end, for the
  // progress; the next ReadRawLine closes it.
  std::int64_t ReadRestOfFile(std::vector<char>& text);
  void DeselectAllLines();
  // "Done: '...'" with the command's prompt.
  void ShowDone(int commandId);
  // Says that the file is empty when the load found no line in it that is
  // not blank; true then.
  bool ReportIfEmpty();
  // Reads the file into the lines list: the item data of the last line, 0
  // when nothing was loaded or the load was aborted.
  ItemData LoadFile();
  // Writes the file: the result of WriteExport, 0 when it failed. The file
  // is replaced only when the whole export was written.
  int ExportFile();
  // The item data of the selected lines, gathered by the default pass.
  const std::vector<ItemData>& SelectedItems() const { return selectedItems_; }
  CVeskDoc* GetDocument() const { return document_; }
  std::uint32_t GetOpeningSnapshot() const { return snapshotHolderId_; }
  // Ends the dialog with IDOK or IDCANCEL.
  void EndDialog(int result);

  // --- Line sources of the text readers (ImportLineSources.cpp) ---
  // The next line that is not blank, trimmed, as UTF-8 (a line that is not
  // UTF-8 is read as Windows-1252): the list's line after currentLineIndex,
  // which it then names, or in direct mode the file's. ImportFileError
  // endOfFile when the lines are used up.
  std::string ReadNextLine();
  // The next line, untrimmed, into currentLine: from the pending lines while
  // they are on, else the lines given back, else the file. ImportFileError
  // endOfFile at the end.
  void ReadFileLine();
  // The next line (ReadNextLine), whose first word must be the keyword: else
  // ImportTextError 61221 naming it, on currentLineIndex. The fields go on
  // at the second word.
  LineFields ExpectKeywordLine(std::string_view keyword);
  // The first list line from `first` whose lower-cased text contains `text`
  // and not `excluded` (both lower case); -1 for none.
  int FindLine(std::string_view text, int first, std::string_view excluded = {}) const;
  // What follows the key in list line `index` (the line compared in lower
  // case), trimmed, as UTF-8; empty when the key is absent or index is -1.
  std::string ValueAfterKey(std::string_view key, int index) const;

  // --- State ---
  std::string filter;
  // Items counted by the running pass; -1 between passes.
  int passCount = -1;
  // Position in the file before the last line read, and that line.
  std::int64_t filePosition = 0;
  std::string currentLine;
  // The pass only selects lines (Select All).
  bool dryRun = false;
  // A pass imported something that has not been undone.
  bool imported = false;
  // Line of the first record a pass took; -1 for none.
  int firstMessageLine = -1;
  // Index in the lines list of the line last read.
  int currentLineIndex = -1;
  // First line a pass touched; -1 for none.
  int firstLineOfPass = -1;
  // Set by importers at the start of a pass.
  bool modelWasEmpty = true;
  // No lines list: the passes run on the file itself.
  bool directMode = false;
  // The dialog writes its file instead of reading it.
  const bool exportMode;
  std::string path;
  // 0 select all; -1 import all lines; n > 0 import the n selected lines.
  int selectionMode = -1;
  bool abortFlag = false;
  bool abortAllFlag = false;
  // Lines a direct pass reads instead of the file's.
  ImportLines pendingLines;

private:
  class PassScope;
  void RunCommand(const std::function<void()>& handler);
  void OnLoadFileCommand();
  void OnPrintImportCommand();
  void OnSelectAllItems();
  void OnClose();
  void OnLinesSelChange();
  void CloseFile();
  void CutTitle(std::string_view suffix);
  std::string TitleWord() const;

  ImportDialogView* view_ = nullptr;
  CVeskDoc* document_ = nullptr;
  std::uint32_t snapshotHolderId_ = 0;
  std::unique_ptr<std::ifstream> file_;
  std::int64_t fileLength_ = 0;
  // Where the next line of the file starts.
  std::int64_t readPosition_ = 0;
  // What an export wrote so far; the file takes it at the end.
  std::string exportText_;
  std::vector<ItemData> selectedItems_;
  std::unique_ptr<ImportProgressDialog> progressDialog_;
  // While the first showing runs the direct pass, progress goes to a window
  // of its own, as during initialisation.
  bool showing_ = false;
  // The pass was told to stop and keep what it read; it goes on
  // unhindered after that.
  bool stopReported_ = false;
  int passDepth_ = 0;
  int commandDepth_ = 0;
  // Cancel or the close box that came during a pass: commandCancel,
  // commandClose or 0.
  int deferredExit_ = 0;
  bool ended_ = false;
  int result_ = 0;
};

// The filter of data format 0 ("Any File"), ending in "||".
std::string DefaultImportFilter();
// The open-file dialog with the filter and the title: the chosen path, or ""
// when the user cancelled. The file must exist unless `mayNotExist`.
std::string PromptImportFile(std::string_view filter, bool mayNotExist, std::string_view title);
// What a file chooser is for: "Import" or "Export" and the name of the data
// format of that Index ("Import DXF File").
std::string FileChooserTitle(bool exporting, int format);

}  // namespace vesk
