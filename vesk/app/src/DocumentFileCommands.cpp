/*
 * Imports a data file into an open document and exports the document as an input file. The import
 * runs inside a snapshot that is told the outcome, and refreshes the views only after success. The
 * export asks for a path first and then leaves the writing to an importer object in write mode,
 * run by a modal window.
 */
#include "vesk/app/DocumentFileCommands.h"

#include <QMainWindow>

#include "data_util/DataFormats.h"
#include "shared/util_dialog.h"
#include "vesk/app/ImportSnapshot.h"
#include "vesk/calc/DataFile.h"
#include "vesk/calc/DataFileExchange.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/import/DxfImporter.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/VornFileImport.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/ObjectFiles.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/MainWindow.h"
#include "vesk/ui/RunningImportDialog.h"

namespace vesk {
bool ImportTargetFile(CVeskDoc& document, const std::string& formatName, const std::string& fileName,
                      bool reportFailures) {
  // Asked before the import, since afterwards the model may hold the new objects; the answer
  // decides the second argument of GetExtent.
  const bool modelWasEmpty = document.IsModelEmpty();
  const int format = FormatIndexOfFile(formatName, fileName);
  // A DXF file is not read here: the call reports success and leaves the document untouched.
  if (format == formatDxfFile) return true;
  ImportSnapshot snapshot(document);
  DataFile file(format, FormatKeyOfIndex(format), fileName);
  std::vector<std::string> leftOut;
  const ExchangeResult result = RunExchange(
      [&document, &file, &leftOut] { return ImportDataFile(document.GetNetwork(), file, &leftOut); },
      reportFailures);
  // The snapshot is ended for each result, failure included, before anything is reported.
  snapshot.End(result);
  if (reportFailures && result != ExchangeResult::failed) ReportLeftOut(leftOut);
  const bool imported = result == ExchangeResult::done;
  if (imported && document.GetExtent(3, !modelWasEmpty))
    document.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  return imported;
}

std::string ProposedInputFileName(const CVeskDoc& document) {
  const std::string& title = document.GetTitle();
  // Cuts the title at its first dot: "a.b.c" gives "a" plus the new extension. Without a dot, find
  // returns npos and the whole title stays.
  return title.substr(0, title.find('.')) + "." + FilterExtension(FormatFilterByIndex(formatInputFile));
}

bool ExportInputFile(CVeskDoc& document, QWidget* parent) {
  // A save dialog: a new name is the usual answer, an existing file is
  // replaced only once the user agreed.
  const std::string path = ChooseFile(ProposedInputFileName(document), false, FormatFilterByIndex(formatInputFile),
                                      {}, true, FileChooserTitle(true, formatInputFile));
  if (path.empty()) return false;
  InpFileImporter writer(path, true);
  writer.SetOpeningSnapshot(&document, 0);
  ImportDialogWindow window(writer, parent ? parent : static_cast<QWidget*>(GetMainWindow()));
  // The window is a local object, so it is registered just for the modal run and taken back before
  // it goes.
  SetRunningImportDialog(&window);
  window.DoModal();
  SetRunningImportDialog(nullptr);
  // True means that a path was chosen and the window ran; it does not tell how the writing ended.
  return true;
}

}  // namespace vesk
