#include "vesk/app/DocumentFileCommands.h"

#include <QMainWindow>

#include "com/error.h"
#include "data_util/DataFormats.h"
#include "shared/util_dialog.h"
#include "vesk/calc/DataFile.h"
#include "vesk/calc/DataFileExchange.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/VornFileImport.h"
#include "vesk/model/Action.h"
#include "vesk/model/ActionStack.h"
#include "vesk/model/CVeskDoc.h"
#include "vesk/model/NameConflicts.h"
#include "vesk/model/ObjectFiles.h"
#include "vesk/model/UserMessages.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/MainWindow.h"
#include "vesk/ui/RunningImportDialog.h"

namespace vesk {
namespace {

constexpr int formatDxf = 2;

enum class ImportResult { imported, nothing, failed };

// A failure of the connection (reported) or a name conflict the user
// cancelled may come after part of the file was added.
ImportResult ImportThroughConnection(Network& network, DataFile& file) {
  try {
    return ImportDataFile(network, file) ? ImportResult::imported : ImportResult::nothing;
  } catch (const com::ComError& failure) {
    ReportException(failure, 0);
  } catch (const ConflictCancelled&) {
  }
  return ImportResult::failed;
}

}  // namespace

bool ImportTargetFile(CVeskDoc& document, const std::string& formatName,
                      const std::string& fileName) {
  const bool modelWasEmpty = document.IsModelEmpty();
  const int format = FormatIndexOfFile(formatName, fileName);
  if (format == formatDxf) return true;
  document.BeginSnapshot();
  const std::uint32_t snapshot = document.GetUndoStack().GetHead()->holderId;
  DataFile file(format, FormatKeyOfIndex(format), fileName);
  const ImportResult result = ImportThroughConnection(document.GetNetwork(), file);
  // What a failed import added before it failed goes: the model is the
  // snapshot's again.
  if (result == ImportResult::failed)
    if (const Action* taken = document.GetUndoStack().FindSnapshot(snapshot))
      if (document.RestoreSnapshot(*taken)) document.UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
  const bool imported = result == ImportResult::imported;
  document.EndSnapshot(!imported);
  if (imported && document.GetExtent(3, !modelWasEmpty))
    document.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  return imported;
}

std::string ProposedInputFileName(const CVeskDoc& document) {
  const std::string& title = document.GetTitle();
  return title.substr(0, title.find('.')) + "." + FilterExtension(FormatFilterByIndex(formatInputFile));
}

bool ExportInputFile(CVeskDoc& document, QWidget* parent) {
  // A save dialog: a new name is the usual answer, an existing file is
  // replaced only once the user agreed.
  const std::string path =
      ChooseFile(ProposedInputFileName(document), false, FormatFilterByIndex(formatInputFile), {}, true);
  if (path.empty()) return false;
  InpFileImporter writer(path, true);
  writer.SetOpeningSnapshot(&document, 0);
  ImportDialogWindow window(writer, parent ? parent : static_cast<QWidget*>(GetMainWindow()));
  SetRunningImportDialog(&window);
  window.DoModal();
  SetRunningImportDialog(nullptr);
  return true;
}

}  // namespace vesk
