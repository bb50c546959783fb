/*
 * Presents the rows of the list view as a flat Qt table. A view reads sizes, headers and cells
 * through the overrides, and a cell's text is worked out by CellText on each request, so nothing
 * shown is stored here. Resetting, sorting and replacing a row announce themselves through the
 * model's signals; forgetting an item only clears pointers and signals nothing.
 */
#include "ListRowModel.h"

namespace vesk {

void ListRowModel::Reset(std::vector<ListColumn> columns, std::vector<ListRow> rows,
                         bool singleItem) {
  beginResetModel();
  columns_ = std::move(columns);
  rows_ = std::move(rows);
  singleItem_ = singleItem;
  endResetModel();
}

void ListRowModel::Sort(int cell, int direction) {
  emit layoutAboutToBeChanged();
  SortListRows(rows_, cell, direction);
  emit layoutChanged();
}

void ListRowModel::ReplaceRow(int index, ListRow row) {
  if (index < 0 || index >= rowCount()) return;
  ListRow& old = rows_[static_cast<std::size_t>(index)];
  row.vertex = old.vertex;
  old = std::move(row);
  emit dataChanged(this->index(index, 0), this->index(index, columnCount() - 1));
}

void ListRowModel::ForgetItem(const VeskItem* item) {
  for (ListRow& row : rows_)
    if (!item || row.item == item) {
      // Both pointers go together, since the ellipses lie inside the item. CellText then still
      // gives the name and any observed values, while cells that need the item or its ellipses
      // come out empty.
      row.item = nullptr;
      row.ellipses = nullptr;
    }
}

int ListRowModel::rowCount(const QModelIndex& parent) const {
  // A table has no child rows, so a valid parent, which is a cell, has none.
  return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ListRowModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant ListRowModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= rowCount() || index.column() >= columnCount()) return {};
  const ListRow& row = rows_[static_cast<std::size_t>(index.row())];
  const ListColumn& column = columns_[static_cast<std::size_t>(index.column())];
  switch (role) {
    case Qt::DisplayRole:
      // The column's own cell number picks the value, not its position, so a list may show any
      // choice of cells in any order.
      return QString::fromStdString(CellText(row, column.cell, singleItem_));
    case Qt::TextAlignmentRole:
      return QVariant::fromValue(Qt::AlignVCenter |
                                 (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft));
    case Qt::DecorationRole:
      if (index.column() != 0) return {};
      return TreeImage(row.vertex >= 0 ? imageBlank : row.BaseKind());
    case Qt::ToolTipRole:
      if (column.cell != 0 || !row.item || row.vertex >= 0) return {};
      return QString::fromStdString(ShortNameTip(*row.item, row.name));
    default:
      return {};
  }
}

QVariant ListRowModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || section < 0 || section >= columnCount()) return {};
  const ListColumn& column = columns_[static_cast<std::size_t>(section)];
  if (role == Qt::DisplayRole) return QString::fromStdString(column.title);
  if (role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignVCenter |
                               (column.rightAligned ? Qt::AlignRight : Qt::AlignLeft));
  return {};
}

}  // namespace vesk
