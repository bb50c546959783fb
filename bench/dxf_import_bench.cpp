// The DXF importer's direct mode over drawings of growing size: the file is
// read and every entity becomes an element of the drawing, in a document
// inside the snapshot bracket the import command opens. A drawing of N
// entities holds N / 2 LINEs and N / 2 CIRCLEs on four layers, every entity
// with its handle and layer groups as a CAD program writes them.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/import/DxfImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace {

namespace fs = std::filesystem;

std::string DrawingFile(int entities) {
  const std::string path = (fs::temp_directory_path() / ("vesk_dxf_bench_" + std::to_string(getpid()) + "_" +
                                                          std::to_string(entities) + ".dxf"))
                               .string();
  std::ofstream file(path, std::ios::binary);
  file << "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < entities; ++i) {
    const double x = i % 1000;
    const double y = i / 1000;
    if (i % 2 == 0)
      file << "  0\nLINE\n  5\n" << std::hex << i + 100 << std::dec << "\n  8\nlayer" << i % 4 << "\n 10\n" << x
           << "\n 20\n" << y << "\n 30\n0.0\n 11\n" << x + 0.5 << "\n 21\n" << y + 0.5 << "\n 31\n0.0\n";
    else
      file << "  0\nCIRCLE\n  5\n" << std::hex << i + 100 << std::dec << "\n  8\nlayer" << i % 4 << "\n 10\n" << x
           << "\n 20\n" << y << "\n 30\n0.0\n 40\n0.25\n";
  }
  file << "  0\nENDSEC\n  0\nEOF\n";
  return path;
}

void DirectImport(benchmark::State& state) {
  const int entities = static_cast<int>(state.range(0));
  const std::string path = DrawingFile(entities);
  ui::ScriptedUiService service;
  ui::ServiceScope scope(service);
  for (auto _ : state) {
    state.PauseTiming();
    auto document = std::make_unique<vesk::CVeskDoc>();
    vesk::SetCurrentDocument(document.get());
    service.expectMessageBox(IDYES);
    vesk::DxfImporter importer(path);
    vesk::test::ListImportView view;
    state.ResumeTiming();
    vesk::test::OpenWithoutWindow(importer, *document, view);
    state.PauseTiming();
    if (document->GetDrawing().GetElements().size() != static_cast<std::size_t>(entities))
      state.SkipWithError("not every entity became an element");
    document->EndSnapshot(true);
    vesk::SetCurrentDocument(nullptr);
    document.reset();
    state.ResumeTiming();
  }
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  fs::remove(path);
}

}  // namespace

BENCHMARK(DirectImport)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
