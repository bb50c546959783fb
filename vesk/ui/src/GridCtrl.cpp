/*
 * Shows a two-dimensional array of numbers in a table whose row 0 and column 0 hold the headings,
 * so that value (r, c) stands in cell (r + 1, c + 1). Setup sizes the array and sets it to zero,
 * Fill then builds the cells and headings from those sizes, and WriteCells and ReadCells carry the
 * numbers to the cells and back. Reading or writing one number works on the table's current cell,
 * so the walks over the cells move it along.
 */
#include "vesk/ui/GridCtrl.h"

#include <algorithm>
#include <cmath>

#include <QHeaderView>
#include <QLineEdit>

#include "com/bstr.h"
#include "shared/stdstring.h"
#include "shared/util_text.h"
#include "vesk/model/items/VeskObject.h"

namespace vesk {
namespace {

// One format for all grids: the last Setup or SetNumberFormat decides for every one of them. Just
// the pointer is kept, so the string must outlive its use.
const char* sharedNumberFormat = "%lf";

template <class Value>
std::string Formatted(const char* format, Value value) {
  CStdString text;
  text.Format(format, value);
  return text;
}

}  // namespace

GridCtrl::GridCtrl(QWidget* parent) : QTableWidget(parent) {
  // The heading row and column are cells of their own, as the numbers are.
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setSelectionMode(QAbstractItemView::SingleSelection);
}

GridCtrl::GridCtrl(int elementType, unsigned valueRows, unsigned valueColumns, const char* format,
                   QWidget* parent)
    : GridCtrl(parent) {
  Setup(elementType, valueRows, valueColumns, format);
}

// Replaces the array and its sizes but leaves the cells alone; Fill must follow for the table to
// match.
void GridCtrl::Setup(int elementType, unsigned valueRows, unsigned valueColumns,
                     const char* format) {
  elementType_ = elementType;
  valueRows_ = valueRows;
  valueColumns_ = valueColumns;
  values_.assign(static_cast<std::size_t>(valueRows) * valueColumns, 0.0);
  SetNumberFormat(format);
}

void GridCtrl::SetNumberFormat(const char* format) { sharedNumberFormat = format; }

const char* GridCtrl::NumberFormat() { return sharedNumberFormat; }

// For 3 by 2 values this makes 4 rows and 3 columns. A negative width leaves that column's width
// unset here. The cells of the numbers stay empty until WriteCells.
void GridCtrl::Fill(const std::vector<std::string>& columnHeadings,
                    const std::vector<std::string>& rowHeadings, int columnWidth,
                    int headingWidth) {
  Clear();
  // The counts first: a width for a column that does not exist yet is lost.
  SetRows(static_cast<int>(valueRows_) + 1);
  SetCols(static_cast<int>(valueColumns_) + 1);
  if (headingWidth >= 0) SetColWidth(0, headingWidth);
  if (columnWidth >= 0)
    for (int column = 1; column <= static_cast<int>(valueColumns_); ++column)
      SetColWidth(column, columnWidth);
  SetColumnTexts(0, rowHeadings);
  SetRowTexts(0, columnHeadings);
}

// Tab steps through the cells and leaves the grid after the last one. In a table of 4 rows and 3
// columns, Tab in (3, 2) would wrap to (0, 0); that lies before the current cell, so the walk
// counts as over.
bool GridCtrl::focusNextPrevChild(bool next) {
  const QModelIndex current = currentIndex();
  const QModelIndex target = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
  // The table's walk wraps around: a step back to the start (or on to the
  // end) means the walk is over.
  const auto before = [](const QModelIndex& a, const QModelIndex& b) {
    return a.row() < b.row() || (a.row() == b.row() && a.column() < b.column());
  };
  const bool wrapped = next ? before(target, current) : before(current, target);
  const bool over =
      current.isValid() && (!target.isValid() || target == current || wrapped);
  // Going straight to QWidget's version passes over the table's own, which would wrap around and
  // keep the focus here.
  if (over || !tabKeyNavigation()) return QWidget::focusNextPrevChild(next);
  return QTableWidget::focusNextPrevChild(next);
}

// Without a current cell the column is -1, and a cell at -1 could not become current; column 0 is
// taken then.
void GridCtrl::SetRow(int row) { setCurrentCell(row, std::max(currentColumn(), 0)); }

void GridCtrl::SetCol(int column) { setCurrentCell(std::max(currentRow(), 0), column); }

std::string GridCtrl::Text() const {
  const QTableWidgetItem* cell = currentItem();
  return cell ? cell->text().toStdString() : std::string();
}

void GridCtrl::SetText(std::string_view text) { SetCellText(Row(), Col(), text); }

// In twips from the grid's own left edge. The column position counts from the viewport, hence the
// viewport's offset is added.
int GridCtrl::CellLeft() const {
  return (viewport()->x() + columnViewportPosition(Col())) * twipsPerPixel;
}

int GridCtrl::CellTop() const {
  return (viewport()->y() + rowViewportPosition(Row())) * twipsPerPixel;
}

// Makes the item on first use and hands it to the table, which owns it from then on. Returns null
// outside the table. Cells of row 0 and column 0 get the button colour and can be neither selected
// nor edited.
QTableWidgetItem* GridCtrl::CellItem(int row, int column) {
  if (row < 0 || row >= rowCount() || column < 0 || column >= columnCount()) return nullptr;
  if (QTableWidgetItem* cell = item(row, column)) return cell;
  auto* cell = new QTableWidgetItem;
  if (row == 0 || column == 0) {
    cell->setBackground(palette().button());
    cell->setFlags(Qt::ItemIsEnabled);
  }
  setItem(row, column, cell);
  return cell;
}

void GridCtrl::SetCellText(int row, int column, std::string_view text) {
  if (QTableWidgetItem* cell = CellItem(row, column))
    cell->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

// Reads the current cell. If its text is no number, value keeps what it had.
bool GridCtrl::GetCellDouble(double& value) const {
  double number = 0.0;
  if (!IsNumber(Text(), &number)) return false;
  value = number;
  return true;
}

// Tells whether the number changed, not whether the text did: the text is written in any case. The
// fraction shown is dropped for the comparison, so 2 over a cell showing 2.7 is no change. A cell
// that held no number also reports false.
bool GridCtrl::SetCellInt(int value, const char* format) {
  double present = 0.0;
  const bool changed = GetCellDouble(present) && value != std::trunc(present);
  SetText(Formatted(format, value));
  return changed;
}

bool GridCtrl::SetCellDouble(double value, const char* format) {
  double present = 0.0;
  // Compared with the number as the cell shows it, rounded by the format it was written with.
  const bool changed = GetCellDouble(present) && value != present;
  SetText(Formatted(format, value));
  return changed;
}

// Makes the cell current and leaves it so. The format must suit the type, since it is applied to
// an int for VT_I2 and VT_I4 and to a double for VT_R4 and VT_R8. Text ignores the format and
// counts as changed every time.
bool GridCtrl::SetCellValue(int row, int column, const VARIANT& value, const char* format) {
  setCurrentCell(row, column);
  switch (value.vt) {
    case VT_I2: return SetCellInt(value.iVal, format);
    case VT_I4: return SetCellInt(value.lVal, format);
    case VT_R4: return SetCellDouble(value.fltVal, format);
    case VT_R8: return SetCellDouble(value.dblVal, format);
    case VT_BSTR: SetText(com::toUtf8(value.bstrVal)); return true;
    default:
      ReportFailedCheck("a grid cell takes integers, floats and text only", __FILE__, __LINE__);
      return false;
  }
}

// Column 0 is left out, so texts[0] goes to column 1. Missing texts empty their cells, and surplus
// ones are ignored.
void GridCtrl::SetRowTexts(int row, const std::vector<std::string>& texts) {
  for (int column = 1; column < columnCount(); ++column) {
    const auto index = static_cast<std::size_t>(column - 1);
    SetCellText(row, column, index < texts.size() ? texts[index] : std::string());
  }
}

void GridCtrl::SetColumnTexts(int column, const std::vector<std::string>& texts) {
  for (int row = 1; row < rowCount(); ++row) {
    const auto index = static_cast<std::size_t>(row - 1);
    SetCellText(row, column, index < texts.size() ? texts[index] : std::string());
  }
}

// Row by row, without the headings: with 3 value columns, cell (2, 1) gives 1 * 3 + 0 = 3. Row and
// column must be at least 1, or the subtraction wraps to a huge index.
std::size_t GridCtrl::ElementIndex(int row, int column) const {
  return static_cast<std::size_t>(row - 1) * valueColumns_ + static_cast<std::size_t>(column - 1);
}

double GridCtrl::Value(unsigned row, unsigned column) const {
  return values_.at(static_cast<std::size_t>(row) * valueColumns_ + column);
}

void GridCtrl::SetValue(unsigned row, unsigned column, double value) {
  double& element = values_.at(static_cast<std::size_t>(row) * valueColumns_ + column);
  // A float grid stores what a float can hold, so 0.1 comes back slightly off as a double.
  element = elementType_ == elementFloat ? static_cast<float>(value) : value;
}

// Visits the cells right of and below the headings, row by row, making each current because the
// functions for one cell work on the current one. When visit returns false the walk stops and that
// cell stays current; after a full walk the former cell is current again.
template <class Visitor>
bool GridCtrl::ForEachValueCell(Visitor&& visit) {
  const int row = Row();
  const int column = Col();
  for (int r = 1; r < rowCount(); ++r)
    for (int c = 1; c < columnCount(); ++c) {
      setCurrentCell(r, c);
      if (!visit(r, c)) return false;
    }
  setCurrentCell(row, column);
  return true;
}

// Stops at the first cell that is no number and leaves it current, which shows the user where it
// is. Values of the cells before it have already been stored by then.
bool GridCtrl::ReadCells() {
  return ForEachValueCell([this](int r, int c) {
    double number = 0.0;
    if (!GetCellDouble(number)) return false;
    const std::size_t index = ElementIndex(r, c);
    // Cells beyond the array, and grids of another element type, are checked for numbers but not
    // stored.
    if (index < values_.size() && (elementType_ == elementFloat || elementType_ == elementDouble))
      values_[index] = elementType_ == elementFloat ? static_cast<float>(number) : number;
    return true;
  });
}

// True if at least one cell showed a different number before. It writes them all, so the result
// does not cut the walk short.
bool GridCtrl::WriteCells() {
  bool changed = false;
  ForEachValueCell([&](int r, int c) {
    const std::size_t index = ElementIndex(r, c);
    if (index < values_.size() && SetCellDouble(values_[index], sharedNumberFormat)) changed = true;
    return true;
  });
  return changed;
}

template <class Element>
void GridCtrl::Exchange(bool toArray, std::span<Element> values) {
  ForEachValueCell([&](int r, int c) {
    const auto index = static_cast<std::size_t>(r - 1) * static_cast<std::size_t>(rowCount() - 1) +
                       static_cast<std::size_t>(c - 1);
    if (index >= values.size()) return true;
    // A cell that is no number leaves its element as it was and the walk goes on, where ReadCells
    // would stop.
    double number = 0.0;
    if (!toArray)
      SetCellDouble(values[index], sharedNumberFormat);
    else if (GetCellDouble(number))
      values[index] = static_cast<Element>(number);
    return true;
  });
}

void GridCtrl::ExchangeValues(bool toArray, std::span<float> values) { Exchange(toArray, values); }

void GridCtrl::ExchangeValues(bool toArray, std::span<double> values) { Exchange(toArray, values); }

void CellTextToEdit(const GridCtrl& grid, QLineEdit& edit) {
  edit.setText(QString::fromStdString(std::string(Trim(grid.Text()))));
}

// Refused text stays in the edit, focused and selected so that typing replaces it, and the cell
// keeps its old text.
bool EditTextToCell(QLineEdit& edit, GridCtrl& grid) {
  const std::string text = Trim(edit.text().toStdString());
  // Exactly what a later read of the cell takes for a number.
  if (!IsNumber(text)) {
    edit.setFocus();
    edit.selectAll();
    return false;
  }
  grid.SetText(text);
  return true;
}

}  // namespace vesk
