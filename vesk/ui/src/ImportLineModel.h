#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QAbstractListModel>

#include "vesk/import/ImportDialogView.h"

namespace vesk {

// The lines of an import dialog's file as the list shows them: the bytes as
// read and the importer's data of each, kept in one array. A line's text for
// the screen is made only when the list asks for it, so a file of many lines
// costs one entry a line, not an item object with its variants. A line longer
// than a row can show is shown cut, led by its length (the row's end may be
// out of sight): laying out the whole of a line of a gigabyte would take
// many times its size.
class ImportLineModel : public QAbstractListModel {
public:
  // The characters of a line shown at most.
  static constexpr std::size_t shownCharacters = 4096;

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
  // What is shown of a line cut: its length in characters and its encoding,
  // found once when it was added.
  struct CutLine {
    std::size_t characters;
    bool utf8;
  };
  bool IsRow(int row) const { return row >= 0 && row < Count(); }
  QString Shown(int row) const;

  std::vector<Line> lines_;
  // By row; only the few lines too long to be shown whole.
  std::unordered_map<int, CutLine> cut_;
};

}  // namespace vesk
