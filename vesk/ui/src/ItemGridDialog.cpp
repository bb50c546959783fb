/*
 * Hosts one grid in a small non-modal dialog that deletes itself when closed. Fill clears the grid
 * and lays out the heading row; SetRowCount then sets the total number of rows, heading included,
 * before SetCellDouble writes numbers into cells.
 */
#include "vesk/ui/ItemGridDialog.h"

#include <QVBoxLayout>

#include "vesk/model/host/ApplicationResources.h"
#include "vesk/ui/GridCtrl.h"

namespace vesk {
namespace {

constexpr int headingWidth = 995;
constexpr int columnWidth = 1000;

}  // namespace

ItemGridDialog::ItemGridDialog(QWidget* owner) : QDialog(owner), grid_(new GridCtrl(this)) {
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(grid_);
  resize(320, 200);
}

void ItemGridDialog::Fill(std::string_view title, const std::vector<std::string>* headings,
                          int captionId) {
  grid_->Clear();
  grid_->SetRows(1);
  // One column more than there are headings: three headings give four columns, a null pointer
  // gives just one.
  grid_->SetCols(headings ? static_cast<int>(headings->size()) + 1 : 1);
  grid_->SetColWidth(0, headingWidth);
  for (int column = 1; column < grid_->Cols(); ++column) grid_->SetColWidth(column, columnWidth);
  // SetText takes no position, so the top-left cell is made current first to receive the title.
  grid_->SetRow(0);
  grid_->SetCol(0);
  grid_->SetText(title);
  if (headings) grid_->SetRowTexts(0, *headings);
  if (captionId > 0) setWindowTitle(QString::fromStdString(ModelString(captionId)));
}

void ItemGridDialog::SetRowCount(int rows) { grid_->SetRows(rows); }

void ItemGridDialog::SetCellDouble(int row, int column, double value, const char* format) {
  grid_->setCurrentCell(row, column);
  grid_->SetCellDouble(value, format);
}

}  // namespace vesk
