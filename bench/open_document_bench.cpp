// Opening a document file of 100,000 objects, with the main window's progress
// bar moved as the file is read, against an open that shows no progress.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/ScaleBar.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace {

constexpr int objectsPerKind = 33'334;  // stations, points and scale bars

// A name of letters only, different for every index.
std::string LetterName(int index) {
  std::string name;
  do {
    name.insert(name.begin(), static_cast<char>('A' + index % 26));
    index /= 26;
  } while (index > 0);
  return name;
}

template <class Kind>
void AddObjects(vesk::CVeskDoc& document) {
  for (int i = 0; i < objectsPerKind; ++i) {
    auto object = std::make_unique<Kind>();
    object->SetName(LetterName(i), vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
    document.GetNetwork().AddObject(std::move(object), vesk::Network::addRestoring);
  }
}

const std::string& DocumentFile() {
  static const std::string path = [] {
    vesk::CVeskDoc document;
    AddObjects<vesk::Station>(document);
    AddObjects<vesk::Point>(document);
    AddObjects<vesk::ScaleBar>(document);
    const std::string file =
        (std::filesystem::temp_directory_path() / "vesk_open_bench.vsk").string();
    if (!vesk::SaveDocumentFile(document, file)) std::abort();
    return file;
  }();
  return path;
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

void Open(benchmark::State& state, vesk::AppHost* host) {
  const std::string& file = DocumentFile();
  vesk::SetAppHost(host);
  for (auto _ : state) {
    vesk::CVeskDoc document;
    if (!vesk::OpenDocumentFile(document, file)) state.SkipWithError("not opened");
  }
  vesk::SetAppHost(nullptr);
  state.counters["objects"] = 3.0 * objectsPerKind;
}

void OpenWithoutProgress(benchmark::State& state) { Open(state, nullptr); }

void OpenWithProgressBar(benchmark::State& state) {
  ProgressBarHost host;
  Open(state, &host);
  const double iterations = static_cast<double>(state.iterations());
  state.counters["bar_moves"] = host.moves / iterations;
  state.counters["bar_ms"] =
      std::chrono::duration<double, std::milli>(host.spent).count() / iterations;
}

BENCHMARK(OpenWithoutProgress)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(OpenWithProgressBar)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove(DocumentFile());
  return 0;
}
