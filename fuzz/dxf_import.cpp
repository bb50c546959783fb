// DXF files as the DXF importer reads them: the lines list with Select All,
// an Import of some lines, Undo and an Import of all, the details of every
// line, and the direct mode. Every element it makes has finite vertices.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/import/DxfImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace {

// Takes every detail the importer writes.
class NullGrid : public vesk::LineDetailsGrid {
public:
  void Fill(std::string_view, const std::vector<std::string>*, int) override {}
  void SetRowCount(int rows) override {
    if (rows < 1) std::abort();
  }
  void SetCellDouble(int, int, double, const char*) override {}
};

class DetailsView : public vesk::test::ListImportView {
public:
  vesk::LineDetailsGrid* PlaceDetails() override { return &grid; }
  NullGrid grid;
};

// The downcast to DxfElement is unchecked, so this suits only a document whose drawing was filled
// by the DXF importer; an empty drawing passes.
void CheckElements(const vesk::CVeskDoc& document) {
  for (const vesk::VeskItem* item : document.GetDrawing().GetElements())
    for (const vesk::DxfVertex& vertex : static_cast<const vesk::DxfElement*>(item)->GetVertices())
      if (!std::isfinite(vertex.x) || !std::isfinite(vertex.y) || !std::isfinite(vertex.z)) std::abort();
}

// Each call has its own document and scripted service, so the list run leaves no elements behind
// for the direct run.
void Import(const std::string& path, bool direct) {
  ui::ScriptedUiService service;
  ui::ServiceScope scope(service);
  vesk::CVeskDoc document;
  vesk::SetCurrentDocument(&document);
  // The reply must be queued before the importer opens: IDYES goes with direct mode, IDNO with the
  // lines list.
  service.expectMessageBox(direct ? IDYES : IDNO);
  {
    vesk::DxfImporter importer(path);
    DetailsView view;
    vesk::test::OpenWithoutWindow(importer, document, view);
    if (!direct) {
      importer.Command(vesk::DataImportDialog::commandSelectAll);
      // Selects indices 0, 3, 6 and so on, so seven lines give three; the flags are written
      // straight into the view, hence the LinesSelectionChanged call after the loop.
      for (std::size_t i = 0; i < view.lines.size(); ++i) view.lines[i].selected = i % 3 == 0;
      importer.LinesSelectionChanged();
      importer.Command(vesk::DataImportDialog::commandImport);
      CheckElements(document);
      importer.Command(vesk::DataImportDialog::commandUndo);
      // With no line selected, the second Import takes the whole list.
      view.DeselectAllLines();
      importer.LinesSelectionChanged();
      importer.Command(vesk::DataImportDialog::commandImport);
      for (std::size_t i = 0; i < view.lines.size(); ++i) {
        // LinesDoubleClicked takes no argument, so the caret has to name the line first.
        view.caret = static_cast<int>(i);
        importer.LinesDoubleClicked();
      }
    }
    CheckElements(document);
  }
  document.EndSnapshot(true);
  vesk::SetCurrentDocument(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = "/tmp/dxf_import_fuzz_" + std::to_string(getpid()) + ".dxf";
  // The temporary stream closes at the end of this statement, so the bytes are written out before
  // the first Import opens the path.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Import(path, false);
  Import(path, true);
  unlink(path.c_str());
  return 0;
}
