#pragma once

#include <string>

#include <QDialog>

class QAbstractItemView;
class QLineEdit;

namespace vesk {

class GridCtrl;

// A caption-less edit laid exactly over one cell, edited in place: of a grid
// (its current cell) or of a report list (row and column). Enter confirms,
// Escape cancels. Run modally; on OK a grid's cell already holds the new
// text, and a list's text the edit's text as typed.
class GridEditDialog : public QDialog {
public:
  explicit GridEditDialog(GridCtrl& grid);
  // `text` is the cell's text, read at start and written on OK; borrowed.
  GridEditDialog(QAbstractItemView& list, int row, int column, std::string& text);

  QLineEdit* Edit() const { return edit_; }
  // A grid takes only a number: otherwise the dialog stays open with the
  // text selected.
  void accept() override;

private:
  GridEditDialog(QWidget& target, GridCtrl* grid, QAbstractItemView* list);
  // Over the target's cell, in screen coordinates from the target's window
  // edge.
  void PlaceOver(const QRect& cell);

  QLineEdit* edit_;
  GridCtrl* grid_;
  QAbstractItemView* list_;
  std::string* text_ = nullptr;
};

}  // namespace vesk
