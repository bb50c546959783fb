// Opening a document file in a process that has done nothing else, then
// again and again: without an application host, and with the main window's
// progress bar moved as the file is read. The document holds the model
// benchmark's network.
//
//   vesk_open_bench [--points N] [--repeat R] [--table]   (default 100,000 points)

#include <unistd.h>

#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "stages/model_network.h"
#include "stages/path_timing.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/host/GlobalAccessors.h"

namespace {

// The model benchmark's network saved in `file`, made in this process: the
// one that measures meets the file on a fresh heap.
void WriteDocument(const std::filesystem::path& file, int points) {
  vesk::CVeskDoc document;
  vesk::SetCurrentDocument(&document);
  vesk_bench::build_model_network(document, points);
  if (!vesk::SaveDocumentFile(document, file.string())) std::abort();
  vesk::SetCurrentDocument(nullptr);
}

// The main window's part: a progress bar repainted at once at every move.
class ProgressBarHost : public vesk::AppHost {
public:
  ProgressBarHost() {
    bar.setRange(0, 100);
    bar.show();
  }
  vesk::AppView* GetActiveView() const override { return nullptr; }
  void ActivateView(vesk::AppView*) override {}
  std::vector<vesk::AppView*> GetViews(const vesk::CVeskDoc&) const override { return {}; }
  void NotifyMainFrame(int, int) override {}
  void ShowStatusMessage(std::string_view) override {}
  void SetProgress(double percent, std::string_view) override {
    const auto start = std::chrono::steady_clock::now();
    bar.setValue(static_cast<int>(percent));
    bar.repaint();
    spent += std::chrono::steady_clock::now() - start;
    ++moves;
  }
  void Open3DProperties(int) override {}
  bool RunSettingsSheet() override { return false; }
  bool RunItemPropertySheet(const std::vector<vesk::VeskItem*>&, vesk::PlayGround*, int,
                            int) override {
    return false;
  }
  bool RunObjectSheet(vesk::VeskItem&) override { return false; }
  bool RunObservationSheet(vesk::VeskItem&) override { return false; }
  bool RunObservationDialog(int, vesk::VeskItem*) override { return false; }

  QProgressBar bar;
  int moves = 0;
  std::chrono::steady_clock::duration spent{};
};

vesk_bench::path_figures Open(const vesk_bench::path_options& options, vesk::AppHost* host) {
  vesk::SetAppHost(host);
  std::unique_ptr<vesk::CVeskDoc> document;
  const vesk_bench::path_figures figures = vesk_bench::time_path(
      options.repeats,
      [&] {
        document = std::make_unique<vesk::CVeskDoc>();
        if (!vesk::OpenDocumentFile(*document, options.measured.string())) std::abort();
      },
      [&] { document.reset(); });
  vesk::SetAppHost(nullptr);
  return figures;
}

int Measure(const vesk_bench::path_options& options) {
  vesk_bench::print_path(options, "open a document, read", Open(options, nullptr));
  ProgressBarHost host;
  vesk_bench::print_path(options, "open a document, read, with the progress bar", Open(options, &host));
  vesk_bench::print_note(options, "  the bar moved " + std::to_string(host.moves / (options.repeats + 1)) +
                                      " times an open, in " +
                                      std::to_string(std::chrono::duration<double, std::milli>(host.spent).count() /
                                                     (options.repeats + 1)) +
                                      " ms");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vesk_bench::path_options options;
  options.points = 100000;
  if (!vesk_bench::parse_path_options(argc, argv, vesk_bench::points_per_station, options)) return 2;
  if (!options.measured.empty()) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return Measure(options);
  }
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("vesk_open_bench_" + std::to_string(::getpid()) + ".vsk");
  WriteDocument(file, options.points);
  vesk_bench::print_note(options, std::to_string(options.points) + " points, file " +
                                      std::to_string(std::filesystem::file_size(file)) + " bytes");
  const int result = vesk_bench::run_measuring_process(argc, argv, file);
  std::filesystem::remove(file);
  return result;
}
