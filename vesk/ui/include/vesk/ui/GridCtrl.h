#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <QTableWidget>

#include "com/variant.h"

class QLineEdit;

namespace vesk {

// A table of numbers with a heading row (row 0) and a heading column
// (column 0) around them, and the array of numbers behind the cells: cell
// (r, c), r and c from 1, shows element (r - 1, c - 1). The cells are not
// edited in place (see GridEditDialog). Every cell operation works on the
// current cell (Row, Col). Positions and widths are in twips, 15 to the
// pixel; the number format is a printf format for one value.
class GridCtrl : public QTableWidget {
public:
  static constexpr int twipsPerPixel = 15;
  // Element types of the value array.
  static constexpr int elementFloat = 4;
  static constexpr int elementDouble = 5;

  // No value array until Setup.
  explicit GridCtrl(QWidget* parent = nullptr);
  GridCtrl(int elementType, unsigned valueRows, unsigned valueColumns, const char* format,
           QWidget* parent = nullptr);

  // A new value array of zeros with the element type and the two extents.
  void Setup(int elementType, unsigned valueRows, unsigned valueColumns, const char* format);
  // The format WriteCells and ExchangeValues write with, shared by all
  // grids; the caller's text, which must outlive its use ("%lf" at first).
  static void SetNumberFormat(const char* format);
  static const char* NumberFormat();

  // Empties the cells, makes room for the array and its headings and writes
  // the headings: row headings down column 0, column headings across row 0.
  // A negative width leaves the widths as they are.
  void Fill(const std::vector<std::string>& columnHeadings,
            const std::vector<std::string>& rowHeadings, int columnWidth, int headingWidth);

  // The control's properties: counts including the heading row and column,
  // the current cell and its text, widths and the current cell's place
  // relative to the control's window edge, in twips.
  int Rows() const { return rowCount(); }
  void SetRows(int rows) { setRowCount(rows); }
  int Cols() const { return columnCount(); }
  void SetCols(int columns) { setColumnCount(columns); }
  int Row() const { return currentRow(); }
  void SetRow(int row);
  int Col() const { return currentColumn(); }
  void SetCol(int column);
  std::string Text() const;
  void SetText(std::string_view text);
  int ColWidth(int column) const { return columnWidth(column) * twipsPerPixel; }
  void SetColWidth(int column, int twips) { setColumnWidth(column, twips / twipsPerPixel); }
  int CellLeft() const;
  int CellTop() const;
  int CellWidth() const { return ColWidth(Col()); }
  int CellHeight() const { return rowHeight(Row()) * twipsPerPixel; }
  // Empties every cell; the counts stay.
  void Clear() { clearContents(); }

  // The current cell's number; false for a text that is no number (an
  // empty one included).
  bool GetCellDouble(double& value) const;
  // Writes the value into the current cell with the format; true when the
  // cell held another number (an int compares with the old number truncated
  // toward zero). A cell that held no number reports no change.
  bool SetCellInt(int value, const char* format);
  bool SetCellDouble(double value, const char* format);
  // Makes (row, column) current and writes the value by its type: 16- or
  // 32-bit integers as SetCellInt, floats as SetCellDouble, text as it is
  // (true). Any other type writes nothing and gives false.
  bool SetCellValue(int row, int column, const VARIANT& value, const char* format);
  // Columns (rows) 1 on of the row (column) get the texts in order; a text
  // missing at the end empties its cell. The current cell stays.
  void SetRowTexts(int row, const std::vector<std::string>& texts);
  void SetColumnTexts(int column, const std::vector<std::string>& texts);

  // The cells into the value array; false at the first cell that is no
  // number, which is left current with the elements before it stored.
  bool ReadCells();
  // The value array into the cells with the shared format; true when a cell
  // changed. The current cell stays.
  bool WriteCells();
  // Cells to (or from) the caller's row-by-row array of a square grid; an
  // index beyond the array is skipped. The current cell stays.
  void ExchangeValues(bool toArray, std::span<float> values);
  void ExchangeValues(bool toArray, std::span<double> values);

  int ElementType() const { return elementType_; }
  unsigned ValueRows() const { return valueRows_; }
  unsigned ValueColumns() const { return valueColumns_; }
  // Element (row, column) of the value array, from 0; a float element is
  // held narrowed.
  double Value(unsigned row, unsigned column) const;
  void SetValue(unsigned row, unsigned column, double value);

protected:
  // Tab walks the cells and, past the last one (Shift+Tab: before the
  // first), leaves the table for the dialog's next control.
  bool focusNextPrevChild(bool next) override;

private:
  template <class Element>
  void Exchange(bool toArray, std::span<Element> values);
  // Visits every number cell, row by row, as the current cell; stops when
  // the visitor returns false. The current cell comes back unless stopped.
  template <class Visitor>
  bool ForEachValueCell(Visitor&& visit);
  QTableWidgetItem* CellItem(int row, int column);
  void SetCellText(int row, int column, std::string_view text);
  std::size_t ElementIndex(int row, int column) const;

  int elementType_ = 0;
  unsigned valueRows_ = 0;
  unsigned valueColumns_ = 0;
  std::vector<double> values_;
};

// The edit shows the current cell's text without surrounding white space.
void CellTextToEdit(const GridCtrl& grid, QLineEdit& edit);
// The edit's text, trimmed, into the current cell when it is a number
// (IsNumber); otherwise the edit keeps the focus with its text selected, the
// cell is left as it was and the result is false.
bool EditTextToCell(QLineEdit& edit, GridCtrl& grid);

}  // namespace vesk
