/*
 * Lets the user name up to three files, one row per format, and on OK imports them together into a
 * document or exports the document to them. The constructor builds the rows, and accept runs
 * ImportFiles or ExportFiles and closes the dialog only when that returns true. An import gathers
 * its files in a separate Network and moves the items to the document in one last step, so a file
 * that fails to read leaves the document's network as it was. Rows with an empty path are skipped
 * in both directions.
 */
#include "vesk/app/ParallelFilesDialog.h"

#include <initializer_list>
#include <string>

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "data_util/DataFormats.h"
#include "shared/util_dialog.h"
#include "shared/util_path.h"
#include "shared/util_resource.h"
#include "vesk/app/ImportSnapshot.h"
#include "vesk/app/MRUComboBox.h"
#include "vesk/calc/DataFile.h"
#include "vesk/calc/DataFileExchange.h"
#include "vesk/import/DataImportDialog.h"
#include "vesk/import/VornFileImport.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/network/Network.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

struct Row {
  int format;
  const char* label;
};
// The position in this table is the row number used for combos_, Browse and CheckFileExists, so
// the listing must stay at the position that rowOutput names.
constexpr std::array<Row, 3> rows = {{{formatInputFile, "Input File"},
                                       {formatParameterFile, "Parameter File"},
                                       {formatListing, "Output File"}}};
constexpr int recentFilesKept = 10;

std::string FieldText(const CMRUComboBox& combo) { return combo.currentText().toStdString(); }

}  // namespace

ParallelFilesDialog::ParallelFilesDialog(CVeskDoc& document, bool exportMode, QWidget* parent)
    : QDialog(parent), document_(document), exportMode_(exportMode) {
  setWindowTitle(exportMode ? tr("Export of Vorn Files") : tr("Parallel Import of Vorn Files"));
  auto* grid = new QGridLayout;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    auto* label = new QLabel(tr(rows[row].label), this);
    auto* combo = new CMRUComboBox(this);
    auto* browse = new QPushButton(tr("Browse..."), this);
    combo->setObjectName(QString::fromUtf8(rows[row].label));
    combo->setMinimumContentsLength(40);
    // Each format has its own list of recent files under its own key. Key, value format and size
    // are set before LoadMRU, so that the list is loaded with them in place.
    combo->SetMRURegKey(FormatKeyOfIndex(rows[row].format));
    combo->SetMRUValueFormat("File #%d");
    combo->SetMaxMRUSize(recentFilesKept);
    combo->SetRefreshOnAdd(true);
    combo->SetSaveOnAdd(true);
    combo->LoadMRU();
    combo->RefreshCtrl();
    label->setBuddy(combo);
    connect(browse, &QPushButton::clicked, this, [this, row] { Browse(static_cast<int>(row)); });
    const int at = static_cast<int>(row);
    grid->addWidget(label, at, 0);
    grid->addWidget(combo, at, 1);
    grid->addWidget(browse, at, 2);
    combos_[row] = combo;
    // An export writes no output file: its row is hidden and, empty, skipped.
    if (exportMode && at == rowOutput)
      for (QWidget* part : std::initializer_list<QWidget*>{label, combo, browse}) {
        part->setEnabled(false);
        part->hide();
      }
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &ParallelFilesDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);
}

void ParallelFilesDialog::Browse(int row) {
  CMRUComboBox& combo = GetCombo(row);
  // A file to write may be new: an export asks with a save dialog.
  const int format = rows.at(static_cast<std::size_t>(row)).format;
  const std::string path = ChooseFile(FieldText(combo), !exportMode_, FormatFilterByIndex(format), {},
                                      exportMode_, FileChooserTitle(exportMode_, format));
  // Only the edit text changes here; a path joins the recent files after its file has been
  // imported or exported.
  combo.setEditText(QString::fromStdString(path));
}

void ParallelFilesDialog::accept() {
  // Keeps the document current for the whole exchange, until this function returns.
  const CurrentDocumentScope current(&document_);
  // On false the dialog stays open with its paths, so the user can correct one and press OK again.
  if (exportMode_ ? ExportFiles() : ImportFiles()) QDialog::accept();
}

bool ParallelFilesDialog::CheckFileExists(int row) {
  CMRUComboBox& combo = GetCombo(row);
  const std::string path = FieldText(combo);
  if (FileExists(path)) return true;
  MessageBoxStr(ModelString(vesk_resources::IDS_FILE_NOT_EXIST), path, MB_OK);
  combo.setFocus();
  // With the whole path selected, typing replaces it at once.
  combo.lineEdit()->selectAll();
  return false;
}

bool ParallelFilesDialog::ImportFiles() {
  // Asked before the move, because the imported items would change the answer.
  const bool modelWasEmpty = document_.IsModelEmpty();
  ImportSnapshot snapshot(document_);
  // Declared after the snapshot: what the user drops of it outlives it.
  Network incoming(&document_);
  bool imported = false;
  std::vector<std::string> leftOut;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::string path = FieldText(*combos_[row]);
    if (path.empty()) continue;
    // Nothing reached the document yet: it stays as it was.
    if (!CheckFileExists(static_cast<int>(row))) {
      // Files already read from earlier rows are only in `incoming` and go away with it.
      snapshot.End(ExchangeResult::nothing);
      return false;
    }
    DataFile file(rows[row].format, FormatKeyOfIndex(rows[row].format), path);
    const ExchangeResult result =
        RunExchange([&incoming, &file, &leftOut] { return ImportDataFile(incoming, file, &leftOut); });
    if (result == ExchangeResult::failed) {
      snapshot.End(ExchangeResult::nothing);
      return false;
    }
    // A result that is neither failed nor done lets the loop go on to the next row, without
    // counting as an import or entering the recent files.
    if (result == ExchangeResult::done) {
      imported = true;
      // Recorded as soon as this file is read, so the path stays in the recent files even if a
      // later row ends the import.
      combos_[row]->AddToMRU(path);
    }
  }
  // One move serves all the files. If none was imported, the move is skipped and the result is
  // `nothing`, which is not a failure: with three empty rows the function returns true and the
  // dialog closes.
  const ExchangeResult moved = imported ? RunExchange([this, &incoming] {
    incoming.MoveItemsTo(document_.GetNetwork());
    return true;
  })
                                        : ExchangeResult::nothing;
  snapshot.End(moved);
  if (moved == ExchangeResult::failed) return false;
  ReportLeftOut(leftOut);
  // The views are updated only if something was imported and GetExtent returns true.
  if (imported && document_.GetExtent(3, !modelWasEmpty))
    document_.UpdateViews(true, CVeskDoc::hintRefresh, nullptr);
  return true;
}

bool ParallelFilesDialog::ExportFiles() {
  // Nothing in the model changes: no snapshot is taken.
  for (std::size_t row = 0; row < rows.size(); ++row) {
    const std::string path = FieldText(*combos_[row]);
    if (path.empty()) continue;
    DataFile file(rows[row].format, FormatKeyOfIndex(rows[row].format), path);
    const ExchangeResult result =
        RunExchange([this, &file] { return ExportDataFile(document_.GetNetwork(), file); });
    // Rows before this one have already been exported and are not undone: if the parameter file
    // fails, the input file has been dealt with and its path is in the recent files.
    if (result == ExchangeResult::failed) return false;
    if (result == ExchangeResult::done) combos_[row]->AddToMRU(path);
  }
  return true;
}

}  // namespace vesk
