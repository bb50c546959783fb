#pragma once

#include <array>

#include <QDialog>

namespace vesk {

class CMRUComboBox;
class CVeskDoc;

// Names one input file, one parameter file and one output file of the
// adjustment engine and imports them together into the document's network
// (dialog "Parallel Import of Vorn Files"), or exports the network into an
// input and a parameter file ("Export of Vorn Files", without the output
// row). Each field remembers the last ten files of its format in the
// profile (section "inp", "par" or "out", values "File #%d").
//
// An import reads every file into a network of its own first and then moves
// its items into the document's, so that names are settled against the
// document's items; the whole import is one undo step.
class ParallelFilesDialog : public QDialog {
public:
  // Rows, in the order they are read.
  static constexpr int rowInput = 0;
  static constexpr int rowParameter = 1;
  static constexpr int rowOutput = 2;

  ParallelFilesDialog(CVeskDoc& document, bool exportMode, QWidget* parent = nullptr);

  CMRUComboBox& GetCombo(int row) const { return *combos_.at(row); }
  // Asks for an existing file of the row's format, starting at the field's
  // text; the field takes the path, or is emptied when the user cancelled.
  void Browse(int row);

  // OK: every row with a file name, in order. A missing file (import) is
  // shown with its name as caption, its field gets the focus and the dialog
  // stays open with nothing changed; so does a failure of the connection
  // (reported) or a name conflict the user cancelled. Otherwise the dialog
  // closes: a file read or written joins its field's recent files, and when
  // none was the undo history is as before.
  void accept() override;

private:
  // Whether the dialog may close.
  bool ImportFiles();
  bool ExportFiles();
  // The row's file when it exists; otherwise the message and the focus.
  bool CheckFileExists(int row);

  CVeskDoc& document_;
  bool exportMode_;
  std::array<CMRUComboBox*, 3> combos_{};
};

}  // namespace vesk
