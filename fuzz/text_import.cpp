// Files as the text importers read them: the lines list's Select All, an
// Import of some lines and of all, "&Read Header", and the parameter-file
// importer's direct scan of the whole file; the readers of input files and
// listings from the lines list and directly, and the input file written from
// what they read. Every object they add has finite coordinates, and no line
// gives more than one object.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "vesk/import/InpFileImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/import/OutFileImporter.h"
#include "vesk/import/ParFileImporter.h"
#include "vesk/import/TextFileImporter.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/network/Network.h"

namespace {

// Runs the importer on the document as RunImportDialog does, without a window.
void Run(vesk::DataImportDialog& importer, vesk::CVeskDoc& document,
         vesk::test::ListImportView& view) {
  document.BeginSnapshot();
  importer.SetOpeningSnapshot(&document, document.GetUndoStack().GetHead()->holderId);
  importer.AttachView(&view);
  importer.Initialise();
  importer.FirstShow();
}

void CheckObjects(const vesk::CVeskDoc& document, std::size_t lineCount) {
  const vesk::ItemList& objects = document.GetNetwork().GetAllObjects();
  if (objects.size() > lineCount) std::abort();
  for (const vesk::VeskItem* item : objects) {
    const auto* object = static_cast<const vesk::Object*>(item);
    for (int component = 0; component < 6; ++component)
      if (!std::isfinite(object->GetCoordinate(component))) std::abort();
  }
}

// The importer's lines list imported whole, then the network written out.
template <class Importer>
void ImportListThenWrite(Importer& importer, const std::string& written, std::size_t lineCount) {
  vesk::CVeskDoc document;
  vesk::SetCurrentDocument(&document);
  vesk::test::ListImportView view;
  Run(importer, document, view);
  importer.Command(vesk::DataImportDialog::commandSelectAll);
  view.DeselectAllLines();
  importer.LinesSelectionChanged();
  importer.Command(vesk::DataImportDialog::commandImport);
  CheckObjects(document, lineCount);
  vesk::InpFileImporter writer(written, true);
  vesk::test::ListImportView writerView;
  writer.SetOpeningSnapshot(&document, 0);
  writer.AttachView(&writerView);
  writer.Initialise();
  writer.FirstShow();
  document.EndSnapshot(true);
  vesk::SetCurrentDocument(nullptr);
}

// The input-file reader in direct mode.
class DirectInpImporter : public vesk::InpFileImporter {
public:
  explicit DirectInpImporter(const std::string& path) : InpFileImporter(path, false) {
    directMode = true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/text_import_fuzz_" + std::to_string(getpid()) + ".txt";
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(size));
  const std::size_t lineCount = static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
  {
    vesk::CVeskDoc document;
    vesk::SetCurrentDocument(&document);
    vesk::TextFileImporter importer(path, false);
    vesk::test::ListImportView view;
    Run(importer, document, view);
    importer.Command(vesk::DataImportDialog::commandSelectAll);
    for (std::size_t i = 0; i < view.lines.size(); ++i) view.lines[i].selected = i % 3 == 0;
    importer.LinesSelectionChanged();
    importer.Command(vesk::DataImportDialog::commandImport);
    CheckObjects(document, lineCount);
    importer.Command(vesk::DataImportDialog::commandUndo);
    view.DeselectAllLines();
    importer.LinesSelectionChanged();
    importer.Command(vesk::DataImportDialog::commandImport);
    importer.Command(vesk::DataImportDialog::commandReadHeader);
    CheckObjects(document, lineCount);
    document.EndSnapshot(true);
    vesk::SetCurrentDocument(nullptr);
  }
  {
    vesk::CVeskDoc document;
    vesk::SetCurrentDocument(&document);
    vesk::ParFileImporter importer(path, false);
    vesk::test::ListImportView view;
    Run(importer, document, view);
    CheckObjects(document, lineCount);
    document.EndSnapshot(true);
    vesk::SetCurrentDocument(nullptr);
  }
  const std::string written = path + ".inp";
  {
    vesk::InpFileImporter importer(path, false);
    ImportListThenWrite(importer, written, lineCount);
  }
  {
    vesk::OutFileImporter importer(path);
    ImportListThenWrite(importer, written, lineCount);
  }
  {
    vesk::CVeskDoc document;
    vesk::SetCurrentDocument(&document);
    DirectInpImporter importer(path);
    vesk::test::ListImportView view;
    Run(importer, document, view);
    CheckObjects(document, lineCount);
    document.EndSnapshot(true);
    vesk::SetCurrentDocument(nullptr);
  }
  unlink(written.c_str());
  unlink(path.c_str());
  return 0;
}
