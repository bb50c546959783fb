#pragma once

#include <vector>

#include <QAbstractTableModel>

#include "vesk/views/CVeskListView.h"

namespace vesk {

// The list view's rows and columns as a Qt model; the texts are asked of the
// rows when shown.
class ListRowModel : public QAbstractTableModel {
public:
  // Replaces columns and rows at once.
  void Reset(std::vector<ListColumn> columns, std::vector<ListRow> rows, bool singleItem);
  // Orders the rows as SortListRows does.
  void Sort(int cell, int direction);
  // The row at the index takes the new values; its vertex stays.
  void ReplaceRow(int index, ListRow row);
  // Rows whose item is the given one (all rows for null) forget it.
  void ForgetItem(const VeskItem* item);

  const std::vector<ListColumn>& Columns() const { return columns_; }
  const std::vector<ListRow>& Rows() const { return rows_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
  bool singleItem_ = false;
};

}  // namespace vesk
