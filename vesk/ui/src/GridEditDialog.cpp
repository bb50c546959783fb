/*
 * Lays a frameless dialog with one line edit exactly over a cell of a grid or list, so that the
 * cell seems to be edited in place. Enter goes through accept, which writes the text back to the
 * grid's current cell or to the caller's string; closing it otherwise changes neither.
 */
#include "vesk/ui/GridEditDialog.h"

#include <QAbstractItemView>
#include <QLineEdit>
#include <QVBoxLayout>

#include "vesk/ui/GridCtrl.h"

namespace vesk {

GridEditDialog::GridEditDialog(QWidget& target, GridCtrl* grid, QAbstractItemView* list)
    : QDialog(&target, Qt::Dialog | Qt::FramelessWindowHint),
      edit_(new QLineEdit(this)),
      grid_(grid),
      list_(list) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(edit_);
  // Enter confirms from the edit, which has no default button to press.
  connect(edit_, &QLineEdit::returnPressed, this, &GridEditDialog::accept);
}

GridEditDialog::GridEditDialog(GridCtrl& grid) : GridEditDialog(grid, &grid, nullptr) {
  CellTextToEdit(grid, *edit_);
  // The grid gives its cell in twips; Qt wants pixels.
  const int twips = GridCtrl::twipsPerPixel;
  PlaceOver(QRect(grid.CellLeft() / twips, grid.CellTop() / twips, grid.CellWidth() / twips,
                  grid.CellHeight() / twips));
}

GridEditDialog::GridEditDialog(QAbstractItemView& list, int row, int column, std::string& text)
    : GridEditDialog(list, nullptr, &list) {
  // Kept by address and written in accept, so the string must outlive the dialog.
  text_ = &text;
  edit_->setText(QString::fromStdString(text));
  // The cell as the list shows it now, scrolled either way.
  QRect cell;
  if (list.model()) cell = list.visualRect(list.model()->index(row, column));
  PlaceOver(cell.translated(list.viewport()->pos()));
}

void GridEditDialog::PlaceOver(const QRect& cell) {
  const QWidget* target = grid_ ? static_cast<QWidget*>(grid_) : list_;
  // The cell is relative to the target, while a window of its own is placed in screen coordinates.
  setGeometry(QRect(target->mapToGlobal(QPoint(0, 0)) + cell.topLeft(), cell.size()));
  edit_->setFocus();
  edit_->selectAll();
}

void GridEditDialog::accept() {
  // Text that is no number keeps the dialog open.
  if (grid_ && !EditTextToCell(*edit_, *grid_)) return;
  if (text_) *text_ = edit_->text().toStdString();
  QDialog::accept();
}

}  // namespace vesk
