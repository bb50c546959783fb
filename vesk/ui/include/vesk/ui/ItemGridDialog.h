#pragma once

#include <QDialog>

#include "vesk/import/ImportDialogView.h"

namespace vesk {

class GridCtrl;

// The details window of an import dialog's line: a grid, modeless, deleted
// when it is closed (the owner holds it through a guarded pointer).
class ItemGridDialog : public QDialog, public LineDetailsGrid {
public:
  explicit ItemGridDialog(QWidget* owner);

  GridCtrl& Grid() const { return *grid_; }

  void Fill(std::string_view title, const std::vector<std::string>* headings,
            int captionId) override;
  void SetRowCount(int rows) override;
  void SetCellDouble(int row, int column, double value, const char* format) override;

private:
  GridCtrl* grid_;
};

}  // namespace vesk
