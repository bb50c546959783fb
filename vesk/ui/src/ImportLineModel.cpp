#include "ImportLineModel.h"

#include "vesk/model/file_format/TextEncoding.h"

namespace vesk {

int ImportLineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

QVariant ImportLineModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || index.parent().isValid() || !IsRow(index.row())) return {};
  const std::string text = FileTextToUtf8(lines_[static_cast<std::size_t>(index.row())].text);
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

void ImportLineModel::Clear() {
  beginResetModel();
  lines_.clear();
  endResetModel();
}

int ImportLineModel::Append(std::string_view text, ItemData data) {
  const int row = Count();
  beginInsertRows(QModelIndex(), row, row);
  lines_.push_back({std::string(text), data});
  endInsertRows();
  return row;
}

std::string ImportLineModel::Text(int row) const {
  return IsRow(row) ? lines_[static_cast<std::size_t>(row)].text : std::string();
}

ItemData ImportLineModel::Data(int row) const {
  return IsRow(row) ? lines_[static_cast<std::size_t>(row)].data : 0;
}

}  // namespace vesk
