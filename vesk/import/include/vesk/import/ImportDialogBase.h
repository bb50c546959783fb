#pragma once

#include <string_view>

#include "vesk/import/DataImportDialog.h"

namespace vesk {

// The import dialog of the readers that add to the document: the 2-D view
// does not redraw while a pass adds items, and undoing the import brings the
// document back as it was when the dialog opened.
class ImportDialogBase : public DataImportDialog {
public:
  // An empty filter gives DefaultImportFilter.
  ImportDialogBase(std::string_view path, bool exportMode, std::string_view filter = "")
      : DataImportDialog(path, filter, exportMode) {}

protected:
  // The document the import goes into: the dialog's, else the current one.
  CVeskDoc* TargetDocument() const;
  // Notes, as a pass begins, whether the document's model is empty.
  void NoteWhetherModelIsEmpty();
  // After a pass that imported: the document's boundary takes the extent of
  // the network (which 1) or the drawing (2), widened from the current one
  // unless the model was empty, and the views refresh.
  void FitBoundaryToImport(int which);
  // "&Done": without an import the dialog ends as cancelled, with nothing
  // undone; otherwise every view refreshes and it ends with OK.
  void FinishImport();

  bool BeginProgress(int kind) override;
  void EndProgress() override;
  void OnCancel() override;
  void OnDone() override;
  // With a wait cursor the document's opening snapshot is read back and the
  // views refresh; then the dialog resets.
  void UndoImport() override;
};

}  // namespace vesk
