// The document model's own costs over networks of growing size, built through
// the public calls as an importer builds them: building the network,
// removing one station with its 600 observations and undoing that, saving
// and opening the document file.
//
// A network of N points has N / 200 stations; each station observes 200
// points of its own with a direction, a distance and a height difference, so
// the network holds 3N observations in groups of three parallel ones.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/file_format/Archive.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace {

namespace fs = std::filesystem;

constexpr int pointsPerStation = 200;
const std::vector<std::int64_t> sizes = {2500, 5000, 10000, 20000, 50000, 100000};

template <class T>
vesk::Object* AddNamed(vesk::Network& network, const std::string& name, double x, double y) {
  auto object = std::make_unique<T>();
  object->SetName(name, vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
  object->position.SetXYZ(x, y, 0.0);
  return network.AddObject(std::move(object), 1);
}

// The network of `points` points, built in the document, which is current.
void BuildNetwork(vesk::CVeskDoc& document, int points) {
  vesk::Network& network = document.GetNetwork();
  std::vector<vesk::Object*> stations;
  for (int s = 0; s < points / pointsPerStation; ++s)
    stations.push_back(AddNamed<vesk::Station>(network, "S" + std::to_string(s + 1), 10.0 * s, -50.0));
  std::vector<vesk::Object*> targets;
  for (int p = 0; p < points; ++p)
    targets.push_back(AddNamed<vesk::Point>(network, "P" + std::to_string(p + 1), p % 1000, p / 1000));
  for (std::size_t s = 0; s < stations.size(); ++s) {
    for (std::size_t k = 0; k < pointsPerStation; ++k) {
      vesk::Object* target = targets[s * pointsPerStation + k];
      network.AddObservation(std::make_unique<vesk::Direction>(stations[s], target), 0);
      network.AddObservation(std::make_unique<vesk::Distance>(stations[s], target), 0);
      network.AddObservation(std::make_unique<vesk::HeightDifference>(stations[s], target), 0);
    }
  }
}

// A document made current for the benchmark's life.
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

void Counters(benchmark::State& state, const vesk::CVeskDoc& document) {
  const vesk::Network& network = document.GetNetwork();
  state.counters["objects"] = static_cast<double>(network.GetAllObjects().size());
  state.counters["observations"] = static_cast<double>(network.GetAllObservations().size());
}

void BuildThroughThePublicCalls(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto current = std::make_unique<CurrentDocument>();
    state.ResumeTiming();
    BuildNetwork(current->document, static_cast<int>(state.range(0)));
    state.PauseTiming();
    Counters(state, current->document);
    current.reset();
    state.ResumeTiming();
  }
}

// The station in the middle of the list, with its 600 observations.
void RemoveAndUndoAStation(benchmark::State& state) {
  CurrentDocument current;
  BuildNetwork(current.document, static_cast<int>(state.range(0)));
  vesk::Network& network = current.document.GetNetwork();
  vesk::VeskItem* station = network.GetStations()[network.GetStations().size() / 2];
  const std::vector<std::uint8_t> before = DocumentBytes(current.document);
  for (auto _ : state) {
    network.RemoveObject(station);
    current.document.OnEditUndo();
  }
  if (DocumentBytes(current.document) != before) state.SkipWithError("undo changed the document");
  Counters(state, current.document);
}

void SaveTheDocument(benchmark::State& state) {
  ScratchFolder folder;
  CurrentDocument current;
  BuildNetwork(current.document, static_cast<int>(state.range(0)));
  const std::string file = (folder.path / "network.vsk").string();
  for (auto _ : state)
    if (!vesk::SaveDocumentFile(current.document, file)) state.SkipWithError("not saved");
  state.counters["bytes"] = static_cast<double>(fs::file_size(file));
  Counters(state, current.document);
}

// Into a new document, as a file is opened.
void OpenTheDocument(benchmark::State& state) {
  ScratchFolder folder;
  const std::string file = (folder.path / "network.vsk").string();
  {
    CurrentDocument built;
    BuildNetwork(built.document, static_cast<int>(state.range(0)));
    if (!vesk::SaveDocumentFile(built.document, file)) state.SkipWithError("not saved");
  }
  for (auto _ : state) {
    state.PauseTiming();
    auto current = std::make_unique<CurrentDocument>();
    state.ResumeTiming();
    if (!vesk::OpenDocumentFile(current->document, file)) state.SkipWithError("not opened");
    state.PauseTiming();
    Counters(state, current->document);
    current.reset();
    state.ResumeTiming();
  }
}

void Sizes(benchmark::internal::Benchmark* benchmark) {
  for (const std::int64_t points : sizes) benchmark->Arg(points);
  benchmark->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BuildThroughThePublicCalls)->Apply(Sizes)->Iterations(2);
BENCHMARK(RemoveAndUndoAStation)->Apply(Sizes)->Iterations(20);
BENCHMARK(SaveTheDocument)->Apply(Sizes)->Iterations(3);
BENCHMARK(OpenTheDocument)->Apply(Sizes)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
