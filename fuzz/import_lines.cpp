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
#include "vesk/import/ListImportView.h"

namespace {

using ListView = vesk::test::ListImportView;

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
