/*
 * Ties the passes of an import to the document: which one is filled, how its extent follows, and
 * how it is taken back. Updates of the 2D view are off from BeginProgress to EndProgress. In
 * direct mode EndProgress leaves them off, and OnDone or OnCancel turns them on again.
 */
#include "vesk/import/ImportDialogBase.h"

#include "ui/MessageBoxTypes.h"
#include "ui/UiService.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"

namespace vesk {

CVeskDoc* ImportDialogBase::TargetDocument() const {
  // May still be null, so callers check it.
  return GetDocument() ? GetDocument() : GetCurrentDocument();
}

void ImportDialogBase::NoteWhetherModelIsEmpty() {
  const CVeskDoc* document = TargetDocument();
  modelWasEmpty = !document || document->IsModelEmpty();
}

void ImportDialogBase::FitBoundaryToImport(int which) {
  CVeskDoc* document = TargetDocument();
  if (dryRun || !imported || !document) return;
  if (document->GetExtent(which, !modelWasEmpty)) {
    // The model now holds something, so a further import from this dialog extends a filled model.
    modelWasEmpty = false;
    document->UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  }
}

void ImportDialogBase::FinishImport() {
  if (!imported) {
    EndDialog(IDCANCEL);
    return;
  }
  NotifyMainFrame(1, 0);
  // Named with its class because a plain call would reach the derived OnDone, which calls
  // FinishImport again.
  ImportDialogBase::OnDone();
}

bool ImportDialogBase::BeginProgress(int kind) {
  Set2DViewUpdate(false);
  if (DataImportDialog::BeginProgress(kind)) return true;
  // A pass that fails to begin gets no EndProgress, so the updates are turned back on here.
  Set2DViewUpdate(true);
  return false;
}

void ImportDialogBase::EndProgress() {
  DataImportDialog::EndProgress();
  if (!directMode) Set2DViewUpdate(true);
}

void ImportDialogBase::OnCancel() {
  DataImportDialog::OnCancel();
  Set2DViewUpdate(true);
}

void ImportDialogBase::OnDone() {
  DataImportDialog::OnDone();
  Set2DViewUpdate(true);
}

void ImportDialogBase::UndoImport() {
  if (CVeskDoc* document = GetDocument()) {
    ui::WaitCursor wait;
    const Action* snapshot = document->GetUndoStack().FindSnapshot(GetOpeningSnapshot());
    if (!snapshot || !document->RestoreSnapshot(*snapshot))
      ui::service().messageBox(
          "The document could not be brought back to its state before the import.", "",
          MB_OK | MB_ICONWARNING);
    document->UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  }
  DataImportDialog::UndoImport();
}

}  // namespace vesk
