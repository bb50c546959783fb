#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QAbstractListModel>

#include "vesk/import/ImportDialogView.h"

namespace vesk {

// The lines of an import dialog's file as the list shows them: the bytes as
// read and the importer's data of each, kept in one array. A line's text for
// the screen is made only when the list asks for it, so a file of many lines
// costs one entry a line, not an item object with its variants.
class ImportLineModel : public QAbstractListModel {
public:
  using QAbstractListModel::QAbstractListModel;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;

  void Clear();
  // The row of the new line.
  int Append(std::string_view text, ItemData data);
  int Count() const { return static_cast<int>(lines_.size()); }
  // The line's bytes and data; empty and 0 outside the rows.
  std::string Text(int row) const;
  ItemData Data(int row) const;

private:
  struct Line {
    std::string text;
    ItemData data;
  };
  bool IsRow(int row) const { return row >= 0 && row < Count(); }

  std::vector<Line> lines_;
};

}  // namespace vesk
