// The document model's own costs, each the first of its kind in the process
// beside the repeated ones: building a network through the public calls as
// an importer does, in a document that records every add for undo; removing
// the middle station with its 600 observations and undoing that; saving the
// document file; opening it again into a new document.
//
//   vesk_model_bench [--points N] [--repeat R] [--table]   (default 100,000 points)

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "stages/model_network.h"
#include "stages/path_timing.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/network/Network.h"

namespace {

namespace fs = std::filesystem;

// A document made current for its life.
struct CurrentDocument {
  CurrentDocument() { vesk::SetCurrentDocument(&document); }
  ~CurrentDocument() { vesk::SetCurrentDocument(nullptr); }
  vesk::CVeskDoc document;
};

// A folder of its own under the temporary directory, removed at the end.
struct ScratchFolder {
  ScratchFolder() : path(fs::temp_directory_path() / ("vesk-model-bench-" + std::to_string(::getpid()))) {
    fs::create_directories(path);
  }
  ~ScratchFolder() { fs::remove_all(path); }
  fs::path path;
};

std::vector<std::uint8_t> DocumentBytes(vesk::CVeskDoc& document) {
  vesk::Archive ar;
  document.Serialize(ar);
  return ar.Bytes();
}

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "vesk_model_bench: %s\n", what);
  std::exit(1);
}

}  // namespace

int main(int argc, char** argv) {
  vesk_bench::path_options options;
  options.points = 100000;
  if (!vesk_bench::parse_path_options(argc, argv, vesk_bench::points_per_station, options)) return 2;
  ScratchFolder folder;
  const std::string file = (folder.path / "network.vsk").string();

  std::unique_ptr<CurrentDocument> current;
  const auto build = [&] {
    current = std::make_unique<CurrentDocument>();
    vesk_bench::build_model_network(current->document, options.points);
  };
  const auto drop = [&] { current.reset(); };
  const vesk_bench::path_figures built = vesk_bench::time_path(options.repeats, build, drop);
  build();
  vesk::Network& network = current->document.GetNetwork();
  vesk_bench::print_note(options, std::to_string(network.GetAllObjects().size()) + " objects, " +
                                      std::to_string(network.GetAllObservations().size()) + " observations");
  vesk_bench::print_path(options, "model: build the network", built);

  vesk::VeskItem* station = network.GetStations()[network.GetStations().size() / 2];
  const std::vector<std::uint8_t> before = DocumentBytes(current->document);
  vesk_bench::print_path(options, "model: remove and undo a station", vesk_bench::time_path(options.repeats, [&] {
                           network.RemoveObject(station);
                           current->document.OnEditUndo();
                         }));
  if (DocumentBytes(current->document) != before) Fail("undo changed the document");

  vesk_bench::print_path(options, "save", vesk_bench::time_path(options.repeats, [&] {
                           if (!vesk::SaveDocumentFile(current->document, file)) Fail("not saved");
                         }));
  vesk_bench::print_note(options, "file " + std::to_string(fs::file_size(file)) + " bytes");
  current.reset();

  vesk_bench::print_path(options, "model: open the saved document", vesk_bench::time_path(options.repeats, [&] {
                           current = std::make_unique<CurrentDocument>();
                           if (!vesk::OpenDocumentFile(current->document, file)) Fail("not opened");
                         }, drop));
  return 0;
}
