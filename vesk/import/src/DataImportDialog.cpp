/*
 * Runs the dialog that imports or exports a data file, either through a list of lines or directly,
 * with derived dialogs supplying the format's own reading. The constructor settles filter and
 * path, Initialise asks about direct mode and otherwise loads the list for an import, and
 * FirstShow does the direct run. User actions go through RunCommand, which drops them once the
 * dialog has ended or while a pass is running. MarkLine and ReportCount record the marked lines
 * and whether anything was imported, and AfterPass sets the caret and the Done button from that.
 */
#include "vesk/import/DataImportDialog.h"

#include <fstream>
#include <utility>

#include "data_util/DataFormats.h"
#include "shared/ScopeExit.h"
#include "shared/util_dialog.h"
#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

// Shift and Ctrl as the key filter saw them last, for every dialog.
bool shiftDown = false;
bool controlDown = false;

// The filter with its closing "||" cut to "|", ready for more entries.
std::string OpenFilter(std::string_view filter) {
  while (filter.ends_with("||")) filter.remove_suffix(1);
  std::string open(filter);
  if (!open.empty() && !open.ends_with('|')) open += '|';
  return open;
}

}  // namespace

std::string DefaultImportFilter() { return FormatFilterByIndex(0) + "|"; }

std::string PromptImportFile(std::string_view filter, bool mayNotExist, std::string_view title) {
  return ChooseFile("", true, filter, {}, mayNotExist, title);
}

std::string FileChooserTitle(bool exporting, int format) {
  return ModelString(exporting ? vesk_resources::IDS_EXPORT : vesk_resources::IDS_IMPORT) + " " +
         FormatNameByIndex(format);
}

DataImportDialog::DataImportDialog(std::string_view path, std::string_view filter, bool exportMode)
    : exportMode(exportMode), path(path) {
  AddFilter(filter, 0);
  // The chooser runs only when no path was given. If path is still empty afterwards, OnInitDialog
  // neither asks about direct mode nor loads.
  if (this->path.empty())
    this->path = ChooseFile("", !exportMode, this->filter, {}, exportMode, TitleWord());
}

DataImportDialog::~DataImportDialog() = default;

void DataImportDialog::SetOpeningSnapshot(CVeskDoc* document, std::uint32_t snapshotHolderId) {
  document_ = document;
  snapshotHolderId_ = snapshotHolderId;
}

// Joins filter lists so that only the end carries the closing "||". With "A|*.a||" present, adding
// "B|*.b||" with where > 0 gives "B|*.b|A|*.a||", and with where < 0 gives "A|*.a|B|*.b||". An
// empty text restores the default filter, whatever where is.
void DataImportDialog::AddFilter(std::string_view text, int where) {
  if (text.empty())
    filter = DefaultImportFilter();
  else if (where < 0)
    filter = OpenFilter(filter) + std::string(text);
  else if (where > 0)
    // In front, the text's own end must not close the list before the old entries.
    filter = OpenFilter(text) + OpenFilter(filter) + "|";
  else
    filter = text;
}

void DataImportDialog::RunCommand(const std::function<void()>& handler) {
  if (ended_ || passDepth_ > 0) return;
  {
    ++commandDepth_;
    // The depth is restored even when the handler throws; otherwise a deferred exit would never be
    // carried out again.
    const ScopeExit left([this] { --commandDepth_; });
    handler();
  }
  // Only the outermost command goes on to the deferred exit, so the dialog does not end underneath
  // a handler that is still running.
  if (commandDepth_ > 0 || ended_) return;
  // Cancel or the close box that came during a pass, now that it is over.
  switch (std::exchange(deferredExit_, 0)) {
    case commandCancel: RunCommand([this] { OnCancel(); }); break;
    case commandClose: RunCommand([this] { OnClose(); }); break;
    default: break;
  }
}

void DataImportDialog::Initialise() {
  RunCommand([this] { OnInitDialog(); });
}

void DataImportDialog::FirstShow() {
  RunCommand([this] { OnShowWindow(); });
}

void DataImportDialog::Command(int commandId) {
  if (ended_) return;
  if (passDepth_ > 0) {
    // The pass reads the lines and the document: it must not be undone or
    // run twice under itself.
    if (commandId == commandClose || (commandId == commandCancel && deferredExit_ == 0))
      deferredExit_ = commandId;
    return;
  }
  if (!IsCommandEnabled(commandId)) return;
  RunCommand([this, commandId] { OnCommand(commandId); });
}

bool DataImportDialog::IsCommandEnabled(int commandId) const {
  switch (commandId) {
    case commandLoadFile: return !exportMode;
    case commandPrintImport: return imported;
    case commandUndo: return imported && !exportMode;
    case commandProperties: return false;
    default: return true;
  }
}

void DataImportDialog::OnCommand(int commandId) {
  switch (commandId) {
    case commandImport: OnImport(); break;
    case commandSelectAll: OnSelectAllItems(); break;
    case commandDone: OnDone(); break;
    case commandCancel: OnCancel(); break;
    case commandClose: OnClose(); break;
    case commandLoadFile: OnLoadFileCommand(); break;
    case commandPrintImport: OnPrintImportCommand(); break;
    case commandUndo: UndoImport(); break;
    case commandReadHeader: ReadHeader(); break;
    default: break;
  }
}

void DataImportDialog::LinesSelectionChanged() {
  RunCommand([this] { OnLinesSelChange(); });
}

void DataImportDialog::LinesDoubleClicked() {
  RunCommand([this] {
    view_->OpenDetails();
    OnLinesSelChange();
  });
}

void DataImportDialog::MessageSelected(int messageIndex) {
  RunCommand([this, messageIndex] {
    if (messageIndex < 0 || messageIndex >= view_->MessageCount()) return;
    // A message tied to no line has a negative index; the caret then stays where it is and only
    // the focus moves.
    if (const int line = view_->MessageLine(messageIndex); line >= 0) view_->SetCaretLine(line);
    view_->FocusLines();
  });
}

int DataImportDialog::KeyFilter(const KeyMessage& key) {
  switch (key.virtualKey) {
    case KeyMessage::shift: shiftDown = key.down; break;
    case KeyMessage::control: controlDown = key.down; break;
    case KeyMessage::upperS:
    case KeyMessage::lowerS:
      if (key.down) {
        // Pressing S sets both flags anew: Ctrl+S gives true and false, Ctrl+Shift+S gives true
        // and true, and S without Ctrl clears them. Releasing S leaves them alone.
        abortFlag = controlDown;
        abortAllFlag = controlDown && shiftDown;
      }
      break;
    default: break;
  }
  return 0;
}

std::string DataImportDialog::TitleWord() const {
  return ModelString(exportMode ? vesk_resources::IDS_EXPORT : vesk_resources::IDS_IMPORT);
}

void DataImportDialog::OnInitDialog() {
  const std::string word = TitleWord();
  view_->SetTitle(word);
  view_->SetImportButtonText("&" + word);
  // The order of the tests matters: AskDirectImport may itself set abortFlag, so the flag is read
  // after it, and an export is asked too although it loads nothing here. A direct run waits for
  // OnShowWindow.
  if (!path.empty() && AskDirectImport() == 0 && !abortFlag && !exportMode) LoadFile();
  if (abortFlag) EndDialog(IDCANCEL);
}

int DataImportDialog::AskDirectImport() {
  const std::string question =
      FormatModelString(vesk_resources::IDS_IMPORT_DIRECTLY, {TitleWord(), path});
  switch (ui::service().messageBox(question, TitleWord(),
                                   MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2)) {
    case IDCANCEL: abortFlag = true; break;
    case IDYES: directMode = true; break;
    default: break;
  }
  return directMode ? 1 : 0;
}

void DataImportDialog::OnShowWindow() {
  view_->ApplyLayout(directMode);
  if (!directMode) return;
  showing_ = true;
  const ScopeExit shown([this] { showing_ = false; });
  if (exportMode)
    ExportFile();
  else
    LoadFile();
}

void DataImportDialog::EndDialog(int result) {
  // Set before the view closes, so that a command arriving from then on is ignored.
  ended_ = true;
  result_ = result;
  view_->EndDialog(result);
}

void DataImportDialog::OnDone() {
  EndDialog(IDOK);
  DoneHook();
}

void DataImportDialog::OnCancel() {
  if (!exportMode) UndoImport();
  EndDialog(IDCANCEL);
}

void DataImportDialog::OnClose() {
  view_->CloseDetails();
  OnCancel();
}

void DataImportDialog::OnLoadFileCommand() {
  if (exportMode) return;
  const std::string chosen = PromptImportFile(filter, false, TitleWord());
  if (chosen.empty()) return;
  path = chosen;
  // A file chosen here always goes into the lines list, even if the dialog was opened in direct
  // mode; the layout has to follow before the lines arrive.
  directMode = false;
  view_->ApplyLayout(directMode);
  if (LoadFile() != 0) ShowDone(commandLoadFile);
}

void DataImportDialog::OnPrintImportCommand() {
  std::string title = ModelString(commandPrintImport);
  // The string holds a prompt and a title separated by a line break. Without a break, find gives
  // npos, npos + 1 wraps to 0 and the whole string stays as the title.
  title.erase(0, title.find('\n') + 1);
  const std::string chosen = PromptImportFile(DefaultImportFilter(), true, title);
  if (!chosen.empty() && PrintImport(chosen) != 0) ShowDone(commandPrintImport);
}

void DataImportDialog::ResetImport() {
  imported = false;
  dryRun = false;
  firstLineOfPass = -1;
  view_->EnableDone(false);
  view_->ClearMessages();
  if (LineDetailsGrid* grid = view_->PlaceDetails()) ShowLineDetails(*grid, "", 0);
  view_->SetStatusText("");
  selectedItems_.clear();
}

void DataImportDialog::AfterPass() {
  // The caret moves first, so that OnLinesSelChange shows the details of that line.
  if (firstLineOfPass >= 0) view_->SetCaretLine(firstLineOfPass);
  OnLinesSelChange();
  if (imported && !dryRun) view_->EnableDone(true);
}

void DataImportDialog::UndoImport() {
  ResetImport();
  OnLinesSelChange();
}

void DataImportDialog::OnLinesSelChange() {
  view_->SetStatusText("");
  // The number of selected lines is taken only while passCount is negative. During a count it
  // stays frozen, so lines that MarkLine selects or deselects do not change the mode it works by.
  if (passCount < 0) selectionMode = static_cast<int>(view_->SelectedLines().size());
  LineDetailsGrid* grid = view_->PlaceDetails();
  if (!grid) return;
  const int caret = view_->CaretLine();
  if (caret >= 0 && caret < view_->LineCount())
    ShowLineDetails(*grid, view_->LineText(caret), view_->LineData(caret));
  else
    ShowLineDetails(*grid, "", 0);
}

void DataImportDialog::ShowLineDetails(LineDetailsGrid& grid, std::string_view, ItemData) {
  grid.Fill("", nullptr, 0);
}

void DataImportDialog::MarkLine(int index, int marker) {
  if (directMode) return;
  if (firstLineOfPass == -1) firstLineOfPass = index;
  if (marker == 0 && firstMessageLine == -1) firstMessageLine = index;
  if (selectionMode == 0 && marker != 0)
    view_->SelectLine(index, true);
  else if (selectionMode != 0 && marker == 0 && view_->IsLineSelected(index))
    view_->SelectLine(index, false);
}

// firstLineOfPass is left alone, so the caret can still go to the first line marked when several
// types are counted in turn.
void DataImportDialog::ResetPassCount() {
  passCount = 0;
  firstMessageLine = -1;
}

void DataImportDialog::ReportCount(std::string_view typeName) {
  const int id =
      exportMode ? vesk_resources::IDS_ITEMS_EXPORTED : vesk_resources::IDS_ITEMS_IMPORTED;
  CStdString text;
  text.Format(ModelString(id).c_str(), passCount, std::string(typeName).c_str());
  AddMessage(text, firstMessageLine);
  // Once true it stays true: a later type with a count of 0 does not take back what an earlier one
  // imported.
  imported = imported || passCount > 0;
}

void DataImportDialog::AddMessage(std::string_view text, int lineIndex) {
  view_->AppendMessage(text, lineIndex);
}

void DataImportDialog::DeselectAllLines() { view_->DeselectAllLines(); }

void DataImportDialog::ShowDone(int commandId) {
  std::string prompt = ModelString(commandId);
  // Keeps the part before the line break; min turns a missing break into the full length, since
  // erase throws for a position beyond the end.
  prompt.erase(std::min(prompt.find('\n'), prompt.size()));
  view_->SetStatusText(FormatModelString(vesk_resources::IDS_DONE_COMMAND, {prompt}));
}

void DataImportDialog::CutTitle(std::string_view suffix) {
  std::string title = view_->Title();
  // Cutting at the first colon keeps suffixes from piling up: "Import: a.txt" with the suffix ":
  // b.txt" becomes "Import: b.txt".
  title.erase(std::min(title.find(':'), title.size()));
  view_->SetTitle(title + std::string(suffix));
}

}  // namespace vesk
