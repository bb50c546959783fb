// Reads a generated engine input file into a new document in direct mode, as
// File > Import does when asked to read directly, and writes the network
// back as an input file: the first of each in a process that has done
// nothing else, beside the repeated ones.
//
//   vesk_inp_bench [--points N] [--repeat R] [--table]   (default 100,000 points)

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "stages/path_timing.h"
#include "vesk/import/InpFileImporter.h"
#include "vesk/import/ListImportView.h"
#include "vesk/model/document/Action.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/network/Network.h"

namespace {

constexpr int stationCount = 100;

// Stations on a circle, points on a grid; each point has a direction and a
// distance from one station (joined into a triplet) and a height difference
// to the next point: three observations per point.
void WriteInputFile(const std::filesystem::path& path, int points) {
  std::ofstream out(path, std::ios::binary);
  out << "Theodolite Stations\n";
  for (int s = 0; s < stationCount; ++s)
    out << "S" << s << " " << 100.0 + s * 0.5 << " " << 50.0 - s * 0.25 << " 1.5 0 0 0.125\n\n";
  out << "END\n\nObject Points\n";
  for (int p = 0; p < points; ++p)
    out << "P" << p << " " << (p % 200) * 0.75 << " " << (p / 200) * 0.5 << " " << (p % 7) * 0.1 << "\n\n";
  out << "END\n\nDistances\n";
  for (int p = 0; p < points; ++p) out << "S" << p % stationCount << " P" << p << " " << 10.0 + p * 1e-4 << " 0.0001\n";
  out << "END\n\nObservations\n";
  for (int p = 0; p < points; ++p)
    out << "S" << p % stationCount << " P" << p << " " << (p % 400) * 0.9 << " " << 95.0 + (p % 10) * 0.1
        << " 0.0003 0.0003\n";
  out << "END\n\nHeight differences\n";
  for (int p = 0; p < points; ++p) out << "P" << p << " P" << (p + 1) % points << " 0.01 0.001\n";
  out << "END\n";
}

class DirectInpImporter : public vesk::InpFileImporter {
public:
  DirectInpImporter(const std::string& path, bool exportMode) : InpFileImporter(path, exportMode) {
    directMode = true;
  }
};

// Runs the importer's dialog without a window; what it says goes to the
// person reading, once.
void Run(vesk::DataImportDialog& importer, vesk::CVeskDoc& document, const vesk_bench::path_options& options,
         bool tell, std::uint32_t snapshotHolderId = 0) {
  vesk::test::ListImportView view;
  importer.SetOpeningSnapshot(&document, snapshotHolderId);
  importer.AttachView(&view);
  importer.Initialise();
  importer.FirstShow();
  if (tell)
    for (const auto& message : view.messages) vesk_bench::print_note(options, "  " + message.text);
}

// File > Import: the read inside the snapshot bracket that makes the whole
// import one step of undo, kept as Done keeps it.
void Import(vesk::DataImportDialog& importer, vesk::CVeskDoc& document, const vesk_bench::path_options& options,
            bool tell) {
  document.BeginSnapshot();
  Run(importer, document, options, tell, document.GetUndoStack().GetHead()->holderId);
  document.EndSnapshot(false);
}

int Measure(const vesk_bench::path_options& options) {
  const std::filesystem::path output = options.measured.string() + ".out.inp";
  std::unique_ptr<vesk::CVeskDoc> document;
  bool first = true;
  const auto drop = [&] {
    vesk::SetCurrentDocument(nullptr);
    document.reset();
  };
  vesk_bench::print_path(options, "File > Import of the input file, direct read",
                         vesk_bench::time_path(options.repeats, [&] {
                           document = std::make_unique<vesk::CVeskDoc>();
                           vesk::SetCurrentDocument(document.get());
                           DirectInpImporter reader(options.measured.string(), false);
                           Import(reader, *document, options, std::exchange(first, false));
                         }, drop));
  document = std::make_unique<vesk::CVeskDoc>();
  vesk::SetCurrentDocument(document.get());
  DirectInpImporter reader(options.measured.string(), false);
  Import(reader, *document, options, false);
  first = true;
  vesk_bench::print_path(options, "File > Export of the input file", vesk_bench::time_path(options.repeats, [&] {
                           DirectInpImporter writer(output.string(), true);
                           Run(writer, *document, options, std::exchange(first, false));
                         }));
  vesk_bench::print_note(options, "  " + std::to_string(std::filesystem::file_size(output)) + " bytes written");
  drop();
  std::filesystem::remove(output);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vesk_bench::path_options options;
  options.points = 100000;
  if (!vesk_bench::parse_path_options(argc, argv, 2, options)) return 2;
  if (!options.measured.empty()) return Measure(options);
  const std::filesystem::path input =
      std::filesystem::temp_directory_path() / ("vesk_inp_bench_" + std::to_string(::getpid()) + ".inp");
  WriteInputFile(input, options.points);
  vesk_bench::print_note(options, std::to_string(options.points) + " points, " + std::to_string(3 * options.points) +
                                      " observations, file " + std::to_string(std::filesystem::file_size(input)) +
                                      " bytes");
  const int result = vesk_bench::run_measuring_process(argc, argv, input);
  std::filesystem::remove(input);
  return result;
}
