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
  ClearObservationRegistries();
  const ScopeExit pendingDeleted([] { DeletePendingObservations(); });
  if (ImportDialogBase::OnImport() && itemsThisPass_ > 0) return true;
  // Only an aborted pass has something to take back; one that added nothing
  // leaves the earlier passes, and its messages say why it took nothing.
  if (!exportMode && itemsThisPass_ > 0) UndoImport();
  AddMessage(ModelString(vesk_resources::IDS_IMPORT_CANCELED), -1);
  DeselectAllLines();
  return false;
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
    if (const std::optional<std::uint32_t> day = ReadHeaderDate(date))
      block->date = *day;
    else
      AddMessage(FormatModelString(vesk_resources::IDS_HEADER_DATE_UNREADABLE, {date}), dateLine);
  }
  AddMessage(ModelString(vesk_resources::IDS_HEADER_READ), -1);
}

}  // namespace vesk
