/*
 * Replaces the import dialog's window with vectors and a few fields, so that importer code can run
 * and a test can look at the result. Importers write lines, messages, title and caret through the
 * ImportDialogView methods, while a test reads or sets the same public members directly, which
 * tells the importer nothing. Calls that would just change the look of a window do nothing.
 * OpenWithoutWindow ties a view to an importer and a document and starts the load.
 */
#pragma once

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vesk/import/DataImportDialog.h"
#include "vesk/import/ImportDialogView.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"

namespace vesk::test {

// The import dialog's window as plain lists, always on the screen: what the
// importers need to run headless, in unit tests and fuzz programs.
class ListImportView : public ImportDialogView {
public:
  struct Line {
    std::string text;
    ItemData data;
    bool selected;
  };
  struct Message {
    std::string text;
    int line;
  };

  void ClearLines() override { lines.clear(); }
  int AppendLine(std::string_view text, ItemData data) override {
    lines.push_back({std::string(text), data, false});
    return static_cast<int>(lines.size()) - 1;
  }
  int LineCount() const override { return static_cast<int>(lines.size()); }
  // An index outside the list throws std::out_of_range through at(), so a wrong line number shows
  // up in the test.
  std::string LineText(int index) const override { return lines.at(index).text; }
  ItemData LineData(int index) const override { return lines.at(index).data; }
  bool IsLineSelected(int index) const override { return lines.at(index).selected; }
  void SelectLine(int index, bool selected) override { lines.at(index).selected = selected; }
  void DeselectAllLines() override {
    for (Line& line : lines) line.selected = false;
  }
  std::vector<int> SelectedLines() const override {
    std::vector<int> selected;
    for (int i = 0; i < LineCount(); ++i)
      if (lines[i].selected) selected.push_back(i);
    return selected;
  }
  int CaretLine() const override { return caret; }
  void SetCaretLine(int index) override { caret = index; }
  void FocusLines() override {}
  void ClearMessages() override { messages.clear(); }
  void AppendMessage(std::string_view text, int lineIndex) override {
    messages.push_back({std::string(text), lineIndex});
  }
  int MessageCount() const override { return static_cast<int>(messages.size()); }
  int MessageLine(int index) const override { return messages.at(index).line; }
  bool IsShown() const override { return true; }
  std::string Title() const override { return title; }
  void SetTitle(std::string_view text) override { title = text; }
  void SetImportButtonText(std::string_view) override {}
  void EnableDone(bool enabled) override { doneEnabled = enabled; }
  void ApplyLayout(bool) override {}
  void SetStatusText(std::string_view) override {}
  void ShowProgressBar(bool) override {}
  // A percentage outside 0 to 100 ends the program at once, so that a fuzz run notices wrong
  // progress arithmetic; 0 and 100 themselves pass.
  void SetProgressPosition(int percent) override {
    if (percent < 0 || percent > 100) std::abort();
  }
  void Repaint() override {}
  bool ProcessPendingEvents() override { return true; }
  void OpenDetails() override {}
  void CloseDetails() override {}
  // Null stands for no details grid; a test that checks details overrides this together with
  // OpenDetails.
  LineDetailsGrid* PlaceDetails() override { return nullptr; }
  void EndDialog(int result) override { endedWith = result; }

  std::vector<Line> lines;
  std::vector<Message> messages;
  std::string title;
  int caret = -1;
  bool doneEnabled = false;
  // The result EndDialog ended with; 0 while it runs.
  int endedWith = 0;
};

// Opens the importer's dialog on the document as RunImportDialog does,
// without a window: inside a snapshot bracket the lines load, or a direct
// import runs. The caller closes the bracket.
inline void OpenWithoutWindow(DataImportDialog& importer, CVeskDoc& document, ListImportView& view) {
  // The bracket comes first, since the next line takes its id from the head of the undo stack. The
  // view has to be attached before Initialise and FirstShow, as the load fills it.
  document.BeginSnapshot();
  importer.SetOpeningSnapshot(&document, document.GetUndoStack().GetHead()->holderId);
  importer.AttachView(&view);
  importer.Initialise();
  importer.FirstShow();
}

}  // namespace vesk::test
