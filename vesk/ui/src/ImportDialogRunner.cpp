#include "vesk/ui/ImportDialogRunner.h"

#include <QMainWindow>

#include "ui/MessageBoxTypes.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/model/Action.h"
#include "vesk/model/ActionStack.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/PlanViewObserver.h"
#include "vesk/model/ViewAccess.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/MainWindow.h"

namespace vesk {

bool RunImportDialog(CVeskDoc& document, DataImportDialog& importer, QWidget* parent) {
  PlanViewObserver* planView = document.GetPlanView();
  if (!planView) return false;
  document.BeginSnapshot();
  const Action* snapshot = document.GetUndoStack().GetHead();
  importer.SetOpeningSnapshot(&document, snapshot ? snapshot->holderId : 0);
  int result = IDCANCEL;
  try {
    ImportDialogWindow window(importer, parent ? parent : GetMainWindow());
    result = window.DoModal();
  } catch (...) {
    document.EndSnapshot(true);
    throw;
  }
  document.EndSnapshot(result != IDOK);
  if (result != IDOK) return false;
  if (const AppView* active = GetActive2DView()) planView->SetPlane(active->GetPlane());
  return true;
}

}  // namespace vesk
