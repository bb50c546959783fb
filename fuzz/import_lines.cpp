// Files as the import dialog loads them into its lines list, then Select All
// and Import over them: every line that is not blank is listed once, as it
// stands without its line break, and the passes take what is listed.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "shared/util_text.h"
#include "vesk/import/DataImportDialog.h"

namespace {

// The dialog's window as plain lists, always on the screen.
class ListView : public vesk::ImportDialogView {
public:
  struct Line {
    std::string text;
    vesk::ItemData data;
    bool selected;
  };

  void ClearLines() override { lines.clear(); }
  int AppendLine(std::string_view text, vesk::ItemData data) override {
    lines.push_back({std::string(text), data, false});
    return static_cast<int>(lines.size()) - 1;
  }
  int LineCount() const override { return static_cast<int>(lines.size()); }
  std::string LineText(int index) const override { return lines.at(index).text; }
  vesk::ItemData LineData(int index) const override { return lines.at(index).data; }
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
  void AppendMessage(std::string_view, int lineIndex) override { messages.push_back(lineIndex); }
  int MessageCount() const override { return static_cast<int>(messages.size()); }
  int MessageLine(int index) const override { return messages.at(index); }
  bool IsShown() const override { return true; }
  std::string Title() const override { return title; }
  void SetTitle(std::string_view text) override { title = text; }
  void SetImportButtonText(std::string_view) override {}
  void EnableDone(bool) override {}
  void ApplyLayout(bool) override {}
  void SetStatusText(std::string_view) override {}
  void ShowProgressBar(bool) override {}
  void SetProgressPosition(int percent) override {
    if (percent < 0 || percent > 100) std::abort();
  }
  void Repaint() override {}
  bool ProcessPendingEvents() override { return true; }
  void OpenDetails() override {}
  void CloseDetails() override {}
  vesk::LineDetailsGrid* PlaceDetails() override { return nullptr; }
  void EndDialog(int) override {}

  std::vector<Line> lines;
  std::vector<int> messages;
  std::string title;
  int caret = -1;
};

class LineImporter : public vesk::DataImportDialog {
public:
  explicit LineImporter(const std::string& path) : DataImportDialog(path, "", false) {}

protected:
  int AskDirectImport() override { return 0; }
};

// The lines the load must list: split at LF, one CR before it dropped, blank
// ones left out.
std::vector<std::string> ExpectedLines(std::string_view bytes) {
  std::vector<std::string> lines;
  while (!bytes.empty()) {
    const std::size_t end = bytes.find('\n');
    std::string line(bytes.substr(0, end));
    bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!Trim(line).empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/import_lines_fuzz_" + std::to_string(getpid()) + ".txt";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  LineImporter importer(path);
  ListView view;
  importer.AttachView(&view);
  importer.Initialise();
  const std::vector<std::string> expected = ExpectedLines(bytes);
  if (view.lines.size() != expected.size()) std::abort();
  for (std::size_t i = 0; i < expected.size(); ++i)
    if (view.lines[i].text != expected[i]) std::abort();
  if (!expected.empty() && view.title != "Import: " + path) std::abort();

  importer.Command(vesk::DataImportDialog::commandSelectAll);
  if (view.SelectedLines().size() != expected.size()) std::abort();
  // Every third line stays selected for the Import pass.
  for (std::size_t i = 0; i < view.lines.size(); ++i) view.lines[i].selected = i % 3 == 0;
  importer.LinesSelectionChanged();
  importer.Command(vesk::DataImportDialog::commandImport);
  unlink(path.c_str());
  return 0;
}
