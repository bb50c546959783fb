// A network calculated through the calculation bridge and the adjustment
// server, against the engine's own error propagation (istat -2, vornstart and
// vornL2) on the same rows. The rows come from the close-range generator; the
// document's network is built from them, so that the server receives what the
// engine is given directly.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <tuple>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "com/com_bstr.h"
#include "com/com_variant.h"
#include "com/error.h"
#include "com/registry.h"
#include "shared/stdstring.h"
#include "stages/engine_stages.h"
#include "vesk/calc/ProjectExchange.h"
#include "vesk/calc/VornAXCalcul.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/items/StdDevModel.h"
#include "vesk/model/network/Network.h"
#include "vorn/vorn.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double gonPerRadian = 200.0 / std::numbers::pi;
constexpr int engineFixed = 4;
// The generator's names are unique; mode 0 would number them on.
constexpr int keepName = vesk::Network::addRestoring;

double Seconds(Clock::duration elapsed) { return std::chrono::duration<double>(elapsed).count(); }

synthnet::network_spec Spec(int points, int stations) {
  synthnet::network_spec spec;
  spec.kind = synthnet::network_kind::close_range;
  spec.datum = synthnet::datum_kind::fixed;
  spec.points = points;
  spec.stations = stations;
  spec.statistics = false;
  return spec;
}

// The generated rows as the server would make them from the document: every
// instrument of type 0, error propagation.
void AsTheServerFillsThem(project& run) {
  run.istat = -2;
  for (int i = 0; i < run.n_sta; ++i) run.edit_sta[i].typ = 0;
}

// The figures the comparison looks at: sx1, sx2, sx3 and the plan ellipse's
// axes, by object name.
using Figures = std::array<double, 5>;

template <class Row>
void Place(vesk::Object& object, const Row& row) {
  object.SetName(row.name, vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
  // Unrounded: SetXYZ keeps millimetres, as screen positions do.
  object.position.x = row.X1;
  object.position.y = row.X2;
  object.position.z = row.X3;
  const int codes[] = {row.d1, row.d2, row.d3};
  for (int k = 0; k < 3; ++k)
    object.FixStateRef(k) =
        codes[k] == engineFixed ? vesk::Location::stateFixed : vesk::Location::stateUnknown;
}

// The document's network holding the rows: stations, targets, and per
// station and target one observation with the components measured there.
class BridgedDocument {
public:
  explicit BridgedDocument(project& run) {
    vesk::Network& network = document_.GetNetwork();
    std::map<std::string, vesk::VeskItem*> byName;
    for (int i = 0; i < run.n_sta; ++i) {
      const edit_sta& row = run.edit_sta[i];
      auto station = std::make_unique<vesk::Station>();
      Place(*station, row);
      station->rotation.x = row.X1rot * gonPerRadian;
      station->rotation.y = row.X2rot * gonPerRadian;
      station->rotation.z = row.X3rot * gonPerRadian;
      const int codes[] = {row.d1rot, row.d2rot, row.d3rot};
      for (int k = 0; k < 3; ++k)
        station->FixStateRef(3 + k) =
            codes[k] == engineFixed ? vesk::Location::stateFixed : vesk::Location::stateUnknown;
      byName[row.name] = network.AddObject(std::move(station), keepName);
    }
    for (int i = 0; i < run.n_tar; ++i) {
      auto point = std::make_unique<vesk::Point>();
      Place(*point, run.edit_tar[i]);
      byName[run.edit_tar[i].name] = network.AddObject(std::move(point), keepName);
    }
    // The rows of one station and target, by component kind.
    std::map<std::pair<std::string, std::string>, std::map<int, const edit_mes*>> sightings;
    const std::tuple<const edit_mes*, int, int> arrays[] = {
        {run.edit_dist, run.n_dist, vesk::Measurement::kindDistance},
        {run.edit_dir1, run.n_dir1, vesk::Measurement::kindHorizontalAngle},
        {run.edit_dir2, run.n_dir2, vesk::Measurement::kindVerticalAngle}};
    for (const auto& [rows, count, kind] : arrays)
      for (int i = 0; i < count; ++i) sightings[{rows[i].source, rows[i].target}][kind] = &rows[i];
    for (const auto& [ends, components] : sightings) {
      std::unique_ptr<vesk::Observation> observation;
      vesk::VeskItem* from = byName.at(ends.first);
      vesk::VeskItem* to = byName.at(ends.second);
      if (components.size() == 3)
        observation = std::make_unique<vesk::Triplet>(from, to);
      else if (components.size() == 2)
        observation = std::make_unique<vesk::Direction>(from, to);
      else
        throw std::runtime_error("a sighting with " + std::to_string(components.size()) +
                                 " components");
      for (const auto& [kind, row] : components) {
        vesk::Measurement& component = *observation->GetComponent(kind);
        component.SetValue(row->real);
        component.SetStdDevModel(vesk::FixedStdDevModel(row->std));
      }
      network.AddObservation(std::move(observation), 0);
    }
  }

  vesk::Network& Network() { return document_.GetNetwork(); }
  const vesk::ParameterBlock& Block() { return *document_.GetPlayGround(); }

  std::map<std::string, Figures> Results() const {
    std::map<std::string, Figures> figures;
    const vesk::Network& network = document_.GetNetwork();
    for (const vesk::ItemList* list : {&network.GetStations(), &network.GetPoints()})
      for (const vesk::VeskItem* item : *list) {
        const auto& e = static_cast<const vesk::Object*>(item)->ellipses;
        figures[item->GetShortName()] = {e.sx[0], e.sx[1], e.sx[2], e.major[0], e.minor[0]};
      }
    return figures;
  }

private:
  vesk::CVeskDoc document_;
};

std::map<std::string, Figures> EngineResults(project& run) {
  std::map<std::string, Figures> figures;
  const result& r = *run.runresults;
  for (int i = 0; i < r.ntheo + r.nobj; ++i) {
    const int index = r.typ[i];
    const std::string name =
        index < r.ntheo ? run.edit_sta[index].name : run.edit_tar[index - r.ntheo].name;
    figures[name] = {r.sx1[i], r.sx2[i], r.sx3[i], r.Major12[i], r.Minor12[i]};
  }
  return figures;
}

// The largest deviation of the bridge's figures from the engine's, relative
// to the engine's; infinite when an object is missing on either side.
double LargestDeviation(const std::map<std::string, Figures>& bridged,
                        const std::map<std::string, Figures>& direct) {
  if (bridged.size() != direct.size()) return INFINITY;
  double largest = 0.0;
  for (const auto& [name, figures] : direct) {
    const auto found = bridged.find(name);
    if (found == bridged.end()) return INFINITY;
    for (std::size_t k = 0; k < figures.size(); ++k)
      if (figures[k] != 0.0)
        largest = std::max(largest, std::abs(found->second[k] - figures[k]) / std::abs(figures[k]));
  }
  return largest;
}

void Check(HRESULT hr) { com::check(hr); }

// Wall and CPU seconds of a piece of work: the CPU of this thread for the
// stages that run on it alone, of the whole process where the engine's threads
// work too. The CPU figures hold up while other programs load the machine.
struct Span {
  double wall = 0.0;
  double cpu = 0.0;
  Span& operator+=(const Span& other) {
    wall += other.wall;
    cpu += other.cpu;
    return *this;
  }
};

double CpuSeconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

template <class Work>
Span Measure(clockid_t cpuClock, Work&& work) {
  const double cpu = CpuSeconds(cpuClock);
  const auto start = Clock::now();
  work();
  return {Seconds(Clock::now() - start), CpuSeconds(cpuClock) - cpu};
}

// The bridge's stages one by one, as the calculation runs them, on this
// thread: the records made and dropped, the records made and filed (the
// difference is the server's filing), the records moved into the engine's
// rows with their checks (the server's input stage, apart), the server's
// Calculate, the read-back.
struct StageSpans {
  Span makeRecords, exportToProject, moveToRows, readBack;
  double calculate = 0.0;
};

StageSpans RunStages(BridgedDocument& bridged, const std::filesystem::path& folder) {
  const com::ComPtr<IProject> project = vesk::VornAXCalcul::CreateProject();
  Check(project->put_Property(com::ComBSTR("folder"), com::ComVariant(folder.string())));
  Check(project->put_Property(com::ComBSTR("istat"), com::ComVariant(SHORT{-2})));
  Check(project->put_Property(com::ComBSTR("dim"), com::ComVariant(SHORT{3})));
  StageSpans spans;
  spans.makeRecords = Measure(CLOCK_THREAD_CPUTIME_ID, [&] {
    vesk::ExportToItems(bridged.Network(), bridged.Block(), 0, [](std::string_view, IBrevic*) {});
  });
  spans.exportToProject = Measure(CLOCK_THREAD_CPUTIME_ID, [&] {
    vesk::ExportToItems(bridged.Network(), bridged.Block(), 0, vesk::ProjectSink(*project));
  });
  spans.moveToRows = Measure(CLOCK_THREAD_CPUTIME_ID, [&] {
    Check(project->DoInput(com::ComVariant(""), com::ComVariant(int32_t{-1})));
  });
  spans.calculate = Measure(CLOCK_PROCESS_CPUTIME_ID, [&] {
                      SHORT code = 0;
                      Check(project->Calculate(2, &code));
                      if (code != 0)
                        throw std::runtime_error("the server's run returned " +
                                                 std::to_string(code));
                    }).wall;
  spans.readBack = Measure(CLOCK_THREAD_CPUTIME_ID,
                           [&] { vesk::ImportErrorEllipses(bridged.Network(), *project, 0); });
  return spans;
}

// Per iteration: the engine directly on freshly generated rows (vornstart and
// vornL2 timed as "engine", the write-back apart), then the whole calculation
// through the bridge (the manual time), then its stages one by one. Counters
// are seconds per iteration, wall and CPU ("_cpu"), and the ratio of the
// bridge to the engine in wall time and in CPU time.
void BridgeAgainstEngine(benchmark::State& state) {
  const synthnet::network_spec spec =
      Spec(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  vesk_bench::scratch_directory scratch;
  std::unique_ptr<BridgedDocument> bridged;
  Span engine, bridge, makeRecords, exportToProject, moveToRows, readBack;
  double writeBack = 0.0, server = 0.0, deviation = 0.0;
  int run = 0, measurementRows = 0;
  for (auto _ : state) {
    vesk_bench::generated_network generated(spec, scratch.path(), "direct" + std::to_string(run));
    project& rows = generated.run();
    AsTheServerFillsThem(rows);
    measurementRows = rows.n_dist + rows.n_dir1 + rows.n_dir2;
    if (!bridged) bridged = std::make_unique<BridgedDocument>(rows);
    Span direct;
    {
      vorn engineRun(&rows);
      direct = Measure(CLOCK_PROCESS_CPUTIME_ID, [&] {
        if (engineRun.vornstart() != 0 || engineRun.vornL2() != 0)
          throw std::runtime_error("the engine refused the rows");
      });
      writeBack += Measure(CLOCK_THREAD_CPUTIME_ID, [&] { engineRun.backtoproject(); }).wall;
    }
    engine += direct;

    const std::atomic<bool> noAbort{false};
    // The Project is made before the clock starts, as the bridge's own
    // making of it at its first run is no part of a calculation.
    vesk::VornAXCalcul calcul([project = vesk::VornAXCalcul::CreateProject()] { return project; });
    const Span bridgeRun = Measure(CLOCK_PROCESS_CPUTIME_ID, [&] {
      if (!calcul.Calculate(bridged->Network(), bridged->Block(), noAbort))
        throw std::runtime_error("the bridge's calculation failed");
    });
    state.SetIterationTime(bridgeRun.wall);
    bridge += bridgeRun;
    deviation = std::max(deviation, LargestDeviation(bridged->Results(), EngineResults(rows)));

    const StageSpans stages = RunStages(*bridged, scratch.path());
    makeRecords += stages.makeRecords;
    exportToProject += stages.exportToProject;
    moveToRows += stages.moveToRows;
    server += stages.calculate - direct.wall;
    readBack += stages.readBack;
    ++run;
  }
  const auto perIteration = [&state](double seconds) {
    return benchmark::Counter(seconds / static_cast<double>(state.iterations()));
  };
  const auto report = [&](const std::string& name, const Span& span) {
    state.counters[name + "_s"] = perIteration(span.wall);
    state.counters[name + "_cpu_s"] = perIteration(span.cpu);
  };
  state.counters["measurements"] = measurementRows;
  report("engine", engine);
  report("bridge", bridge);
  report("records", makeRecords);
  report("export", exportToProject);
  report("rows", moveToRows);
  report("read_back", readBack);
  state.counters["write_back_s"] = perIteration(writeBack);
  state.counters["server_s"] = perIteration(server);
  state.counters["ratio"] = bridge.wall / engine.wall;
  state.counters["cpu_ratio"] = bridge.cpu / engine.cpu;
  state.counters["largest_rel_dev"] = deviation;
}

// Points and stations. At 20,000 points and 100 stations every target is seen
// from many stations (1.6 million rows): its one run takes minutes.
BENCHMARK(BridgeAgainstEngine)
    ->Args({1000, 20})
    ->Args({5020, 20})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BridgeAgainstEngine)
    ->Args({20000, 100})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // The servers in a class registry of this run's own.
  const std::filesystem::path registry = std::filesystem::temp_directory_path() /
                                         ("vesk-calculation-bench-" + std::to_string(::getpid()) +
                                          ".reg");
  com::setRegistryPath(registry.string());
  for (const char* module : {BREVIC_MODULE_PATH, OSTREL_MODULE_PATH})
    if (com::registerModule(module) != S_OK) return 1;
  CStdString::SetDefaultModule(&vesk::ApplicationResources());
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::filesystem::remove(registry);
  return 0;
}
