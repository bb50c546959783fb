/*
 * Keeps the lines of an imported file as raw bytes and makes the text for the screen when the list
 * asks for a row. Append decides once whether a line must be cut and notes that by row; Shown then
 * converts the whole line or just its first part. Text and Data give back what was added, uncut.
 */
#include "ImportLineModel.h"

#include <algorithm>

#include "vesk/model/file_format/TextEncoding.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk_resources_strings.h"

namespace vesk {

int ImportLineModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : Count();
}

namespace {

std::size_t CharacterCount(std::string_view utf8) {
  // Every byte but a continuation byte starts a character.
  return static_cast<std::size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

}  // namespace

QVariant ImportLineModel::data(const QModelIndex& index, int role) const {
  // Other roles get an empty value, so the view uses its defaults.
  if (role != Qt::DisplayRole || index.parent().isValid() || !IsRow(index.row())) return {};
  return Shown(index.row());
}

QString ImportLineModel::Shown(int row) const {
  const std::string& text = lines_[static_cast<std::size_t>(row)].text;
  const auto cut = cut_.find(row);
  if (cut == cut_.end()) return QString::fromStdString(FileTextToUtf8(text));
  // UTF-8 is cut between characters, so none is split; other text has one byte a character and can
  // be cut by bytes.
  const std::string shown = cut->second.utf8 ? std::string(CutToCharacters(text, shownCharacters))
                                             : Windows1252ToUtf8(std::string_view(text).substr(0, shownCharacters));
  return QString::fromStdString(
      FormatModelString(vesk_resources::IDS_LINE_SHOWN_CUT, {std::to_string(cut->second.characters), shown}));
}

void ImportLineModel::Clear() {
  beginResetModel();
  lines_.clear();
  // Notes are kept by row and would otherwise apply to the next file's lines.
  cut_.clear();
  endResetModel();
}

int ImportLineModel::Append(std::string_view text, ItemData data) {
  const int row = Count();
  // Counted once here rather than at every painting of the row.
  if (text.size() > shownCharacters) {
    const bool utf8 = IsWellFormedUtf8(text);
    const std::size_t characters = utf8 ? CharacterCount(text) : text.size();
    if (characters > shownCharacters) cut_[row] = CutLine{characters, utf8};
  }
  // The note on cutting is in place before this, since the view may ask for the row as soon as it
  // is announced.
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
