/*
 * Frames an import into the document: what is prepared before a pass, what is taken back when it
 * fails, and what is reported. OnImport clears the earlier pass's registries through BeginAdding,
 * lets the base class run the pass, and turns to EndFailedPass when nothing was added or the pass
 * was aborted. During the pass RefuseRecord and CancelPass leave their reason in passRefusal_,
 * which EndFailedPass shows after undoing. ReadHeader separately copies project, task and date
 * into the parameter block.
 */
#include "vesk/import/TextFileImporter.h"

#include "shared/ScopeExit.h"
#include "ui/MessageBoxTypes.h"
#include "vesk/import/HeaderDate.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/VeskException.h"
#include "vesk/model/network/NameConflicts.h"
#include "vesk_resources_strings.h"

namespace vesk {

TextFileImporter::TextFileImporter(std::string_view path, bool exportMode)
    : ImportDialogBase(path, exportMode) {}

bool TextFileImporter::IsCommandEnabled(int commandId) const {
  return commandId == commandProperties || ImportDialogBase::IsCommandEnabled(commandId);
}

void TextFileImporter::OnCommand(int commandId) {
  if (commandId == commandProperties)
    OpenSettings();
  else
    ImportDialogBase::OnCommand(commandId);
}

void TextFileImporter::ResetImport() {
  ImportDialogBase::ResetImport();
  NoteWhetherModelIsEmpty();
}

void TextFileImporter::AfterPass() {
  ImportDialogBase::AfterPass();
  FitBoundaryToImport(1);
}

bool TextFileImporter::OnImport() {
  if (GetView()->LineCount() == 0) {
    GetView()->ClearMessages();
    ReportIfEmpty();
    return false;
  }
  BeginAdding();
  // Runs on each way out, exceptions included, and so after EndFailedPass on a failure.
  const ScopeExit pendingDeleted([] { DeletePendingObservations(); });
  // A pass that succeeds but adds nothing also counts as failed.
  if (ImportDialogBase::OnImport() && itemsThisPass_ > 0) return true;
  EndFailedPass();
  return false;
}

void TextFileImporter::BeginAdding() {
  ClearObservationRegistries();
  nameChangesReported_ = 0;
  passRefusal_.reset();
}

void TextFileImporter::EndFailedPass() {
  // Only an aborted pass has something to take back; one that added nothing
  // leaves the earlier passes, and its messages say why it took nothing.
  if (!exportMode && itemsThisPass_ > 0) UndoImport();
  if (passRefusal_ && !passRefusal_->message.empty()) AddMessage(passRefusal_->message, passRefusal_->listIndex);
  AddMessage(ModelString(vesk_resources::IDS_IMPORT_CANCELED), -1);
  DeselectAllLines();
}

int TextFileImporter::RefuseRecord(const VeskException& error, const std::string& message, int listIndex) {
  if (error.Code() != VeskException::noFreeName) {
    AddMessage(message, listIndex);
    return goOn;
  }
  // Held back rather than shown now; EndFailedPass gives it after the undo.
  passRefusal_ = PassRefusal{message, listIndex};
  return abortPass;
}

int TextFileImporter::CancelPass() {
  // The empty message makes EndFailedPass add just the general cancel text.
  passRefusal_ = PassRefusal{};
  return abortPass;
}

void TextFileImporter::ReportNameChanges(int listIndex, std::size_t fileLine) {
  const std::vector<NameChange>& changes = Conflicts().nameChanges;
  // The counter outlives the call, so a change is reported once however many records follow;
  // BeginAdding sets it back to 0.
  for (; nameChangesReported_ < changes.size(); ++nameChangesReported_) {
    const std::string text = DescribeNameChange(changes[nameChangesReported_]);
    if (fileLine > 0)
      AddLineMessage(text, PassLine{{}, listIndex, fileLine});
    else
      AddMessage(text, listIndex);
  }
}

void TextFileImporter::OnDone() { FinishImport(); }

void TextFileImporter::ReadHeader() {
  CVeskDoc* document = TargetDocument();
  ParameterBlock* block = document ? GetParameterBlock(document) : nullptr;
  if (!block) return;
  block->project = ValueAfterKey("=", FindLine("project", 0));
  block->task = ValueAfterKey("=", FindLine("task", 0));
  const int dateLine = FindLine("date", 0);
  if (dateLine >= 0) {
    const std::string date = ValueAfterKey("=", dateLine);
    // An unreadable date leaves the block's date as it was.
    if (const std::optional<std::uint32_t> day = ReadHeaderDate(date))
      block->date = *day;
    else
      AddMessage(FormatModelString(vesk_resources::IDS_HEADER_DATE_UNREADABLE, {date}), dateLine);
  }
  AddMessage(ModelString(vesk_resources::IDS_HEADER_READ), -1);
}

}  // namespace vesk
