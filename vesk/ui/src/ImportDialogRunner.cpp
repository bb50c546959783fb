/*
 * Runs an import dialog over a document as one step between BeginSnapshot and EndSnapshot, for an
 * importer chosen by file type. The functions for each type ask for a file, build the importer and
 * hand it to RunImportDialog, which returns true just when the dialog ended with IDOK. The
 * importer must outlive the dialog window, which holds a reference to it.
 */
#include "vesk/ui/ImportDialogRunner.h"

#include <QMainWindow>

#include "ui/MessageBoxTypes.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/import/DxfImporter.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/import/VornFileImport.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/MainWindow.h"
#include "vesk/ui/RunningImportDialog.h"

namespace vesk {

bool RunImportDialog(CVeskDoc& document, DataImportDialog& importer, QWidget* parent) {
  PlanViewObserver* planView = document.GetPlanView();
  if (!planView) return false;
  document.BeginSnapshot();
  const Action* snapshot = document.GetUndoStack().GetHead();
  // An empty undo stack has no head; 0 stands for that.
  importer.SetOpeningSnapshot(&document, snapshot ? snapshot->holderId : 0);
  int result = IDCANCEL;
  try {
    ImportDialogWindow window(importer, parent ? parent : GetMainWindow());
    // The application hands the running dialog its keys first. The window
    // watches them itself too; its key filter takes a key twice alike. An
    // exception unregisters it as the window goes.
    SetRunningImportDialog(&window);
    result = window.DoModal();
    SetRunningImportDialog(nullptr);
  } catch (...) {
    // Every way out after BeginSnapshot must pass one EndSnapshot. An exception is treated like a
    // result other than IDOK.
    document.EndSnapshot(true);
    throw;
  }
  document.EndSnapshot(result != IDOK);
  if (result != IDOK) return false;
  // After a successful import the plan view takes the plane of the active 2D view, if there is
  // one.
  if (const AppView* active = GetActive2DView()) planView->SetPlane(active->GetPlane());
  return true;
}

bool ImportVornFile(CVeskDoc& document, QWidget* parent) {
  const std::string path =
      PromptImportFile(VornFileImportFilter(), false, FileChooserTitle(false, formatVornFile));
  // No path chosen: the document has not been touched yet.
  if (path.empty()) return false;
  const std::unique_ptr<TextFileImporter> importer = MakeVornFileImporter(path);
  return RunImportDialog(document, *importer, parent);
}

bool ImportDxfFile(CVeskDoc& document, QWidget* parent) {
  const std::string path =
      PromptImportFile(DxfImportFilter(), false, FileChooserTitle(false, formatDxfFile));
  if (path.empty()) return false;
  DxfImporter importer(path);
  return RunImportDialog(document, importer, parent);
}

}  // namespace vesk
