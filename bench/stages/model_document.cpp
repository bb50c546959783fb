/*
 * Plays two roles in one program, chosen by whether options.measured is set. Without it, the
 * process builds and saves the network, starts the program again on that file and returns the
 * child's exit code. With it, the process opens the file and hands the document to the measuring
 * function.
 */
#include "model_document.h"

#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <string>

#include "stages/model_network.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace vesk_bench {
namespace {

bool write_document(const std::filesystem::path& file, int points) {
  vesk::CVeskDoc document;
  // The current document is a pointer to this local object, so it is cleared again before the
  // function returns.
  vesk::SetCurrentDocument(&document);
  build_model_network(document, points);
  const bool saved = vesk::SaveDocumentFile(document, file.string());
  vesk::SetCurrentDocument(nullptr);
  return saved;
}

int measure_in_this_process(int argc, char** argv, const path_options& options,
                            const std::function<int(const path_options&, vesk::CVeskDoc&)>& measure) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  vesk::CVeskDoc document;
  if (!vesk::OpenDocumentFile(document, options.measured.string())) {
    std::fprintf(stderr, "%s: cannot open %s\n", argv[0], options.measured.c_str());
    return 1;
  }
  vesk::SetCurrentDocument(&document);
  const int result = measure(options, document);
  vesk::SetCurrentDocument(nullptr);
  return result;
}

}  // namespace

int run_on_model_document(int argc, char** argv, int points,
                          const std::function<int(const path_options&, vesk::CVeskDoc&)>& measure) {
  path_options options;
  options.points = points;
  // Exit code 2 means an unusable command line, 1 a file that could not be written or opened. The
  // minimum of 200 points guarantees at least one station.
  if (!parse_path_options(argc, argv, points_per_station, options)) return 2;
  if (!options.measured.empty()) return measure_in_this_process(argc, argv, options, measure);
  // The process id in the name keeps runs at the same time from overwriting each other's file.
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("vesk_view_bench_" + std::to_string(::getpid()) + ".vsk");
  if (!write_document(file, options.points)) {
    std::fprintf(stderr, "%s: cannot write %s\n", argv[0], file.c_str());
    return 1;
  }
  print_note(options, std::to_string(options.points) + " points");
  const int result = run_measuring_process(argc, argv, file);
  std::filesystem::remove(file);
  return result;
}

}  // namespace vesk_bench
