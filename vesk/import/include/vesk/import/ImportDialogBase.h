#pragma once

#include <string_view>

#include "vesk/import/DataImportDialog.h"

namespace vesk {

// The import dialog of the readers that add to the document: the 2-D view
// does not redraw while a pass adds items, and undoing the import brings the
// document back as it was when the dialog opened.
class ImportDialogBase : public DataImportDialog {
public:
  ImportDialogBase(std::string_view path, bool exportMode)
      : DataImportDialog(path, "", exportMode) {}

protected:
  bool BeginProgress(int kind) override;
  void EndProgress() override;
  void OnCancel() override;
  void OnDone() override;
  // With a wait cursor the document's opening snapshot is read back and the
  // views refresh; then the dialog resets.
  void UndoImport() override;
};

}  // namespace vesk
