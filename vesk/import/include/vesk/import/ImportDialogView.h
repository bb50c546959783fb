#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vesk {

// The word an importer keeps with each line of the lines list: what its
// LineItemData made of the line (an index, a count or an address of its own).
using ItemData = std::uintptr_t;

// The details window of one line: a grid whose row 0 and column 0 hold the
// headings.
class LineDetailsGrid {
public:
  virtual ~LineDetailsGrid() = default;
  // Empties the grid and leaves one heading row: `title` in cell (0, 0), the
  // headings across row 0 (one column for none), column 0 995 twips wide and
  // the others 1000; the window caption becomes the string of `captionId`
  // when it is above 0.
  virtual void Fill(std::string_view title, const std::vector<std::string>* headings,
                    int captionId) = 0;
  // Rows, the heading row included.
  virtual void SetRowCount(int rows) = 0;
  // Writes the value into cell (row, column) with the printf format.
  virtual void SetCellDouble(int row, int column, double value, const char* format) = 0;
};

// What the import frame asks of its window: the lines list with its
// selection and caret, the messages list, the title, the status bar with its
// progress bar, the buttons and the details window. User-interface thread
// only; line indices run from 0.
class ImportDialogView {
public:
  virtual ~ImportDialogView() = default;

  // The lines list. The text is kept byte for byte.
  virtual void ClearLines() = 0;
  // The index the line got.
  virtual int AppendLine(std::string_view text, ItemData data) = 0;
  virtual int LineCount() const = 0;
  virtual std::string LineText(int index) const = 0;
  virtual ItemData LineData(int index) const = 0;
  virtual bool IsLineSelected(int index) const = 0;
  // Selection changes made here do not count as the user's.
  virtual void SelectLine(int index, bool selected) = 0;
  virtual void DeselectAllLines() = 0;
  virtual std::vector<int> SelectedLines() const = 0;
  // -1 when the list has no caret line.
  virtual int CaretLine() const = 0;
  virtual void SetCaretLine(int index) = 0;
  virtual void FocusLines() = 0;

  // The messages list; each message names a line (-1 for none) and shows at
  // once, also while a pass runs.
  virtual void ClearMessages() = 0;
  virtual void AppendMessage(std::string_view text, int lineIndex) = 0;
  virtual int MessageCount() const = 0;
  virtual int MessageLine(int index) const = 0;

  // Whether the window is on the screen.
  virtual bool IsShown() const = 0;
  virtual std::string Title() const = 0;
  virtual void SetTitle(std::string_view title) = 0;
  virtual void SetImportButtonText(std::string_view text) = 0;
  virtual void EnableDone(bool enabled) = 0;
  // Shows or hides the lines list and the Import and Select buttons, as the
  // direct mode asks.
  virtual void ApplyLayout(bool directMode) = 0;

  // The first pane of the status bar.
  virtual void SetStatusText(std::string_view text) = 0;
  // Shown at position 0 of 0 to 100, or hidden.
  virtual void ShowProgressBar(bool shown) = 0;
  virtual void SetProgressPosition(int percent) = 0;
  virtual void Repaint() = 0;
  // Handles the waiting events while a pass runs; the window holds back
  // user input but the abort keys (see DataImportDialog::OnCommand). False
  // when the application is quitting.
  virtual bool ProcessPendingEvents() = 0;

  // The details window: opened (or activated) on a double click; null while
  // it is closed.
  virtual void OpenDetails() = 0;
  virtual void CloseDetails() = 0;
  // Moves the open details window beside the lines list, vertically centred
  // on it; null while it is closed.
  virtual LineDetailsGrid* PlaceDetails() = 0;

  // Ends the dialog with the result (IDOK or IDCANCEL).
  virtual void EndDialog(int result) = 0;
};

}  // namespace vesk
