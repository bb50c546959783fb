// The application on a large network, as a person uses it: the program starts
// and imports an engine input file through File > Import (Import, then Done
// in its dialog) until the plan view is first painted; Insert > Calculate
// until its ellipses are painted, against the engine's own error propagation
// of the same network and the calculation bridge alone (the server, no
// worker, no view), then four more calculations and engine runs in turn,
// compared by their medians; Save As; then a second start that opens the
// saved document until its plan view is painted. Prints seconds of wall time, the
// process's CPU seconds across each step and its peak memory. Last, a process
// of its own starts with the saved document until it is painted, its first
// operation, then closes it and starts again with it, the repeated one.
// Run it under xvfb-run without a display.
//
//   vesk_application_bench [--points N] [--repeat R] [--table]   (100 stations; default 20,000 points)
//
// With --table it prints only the line of the start-up with the document.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include "stages/network_rows.h"
#include "stages/path_timing.h"
#include "stages/resource_usage.h"
#include "ui/ScriptedUiService.h"
#include "vesk/app/CVeskApp.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/calc/VornAXCalcul.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/views/CVeskView.h"

namespace {

using namespace vesk;

constexpr int stationCount = 100;
constexpr double gonPerRadian = 200.0 / std::numbers::pi;

// Stations on a line beside a grid of points; point p is sighted from
// station p % 100 (distance, direction and zenith angle: a triplet) and has a
// height difference to the next point: three observations per point. The
// stations and the first two points of each are held; the readings agree
// with the coordinates.
void WriteInputFile(const std::filesystem::path& path, int points) {
  std::ofstream out(path, std::ios::binary);
  const auto station = [](int s) { return std::array<double, 3>{s * 1.5, -20.0, 1.5}; };
  const auto point = [](int p) {
    return std::array<double, 3>{(p % 200) * 0.75, (p / 200) * 0.5, 0.5 + (p % 7) * 0.1};
  };
  out.precision(17);
  out << "Theodolite Stations\n";
  for (int s = 0; s < stationCount; ++s) {
    const auto x = station(s);
    out << "S" << s << " " << x[0] << "f " << x[1] << "f " << x[2] << "f 0f 0f 0\n\n";
  }
  out << "END\n\nObject Points\n";
  for (int p = 0; p < points; ++p) {
    const auto x = point(p);
    const char* held = p < 2 * stationCount ? "f" : "";
    out << "P" << p << " " << x[0] << held << " " << x[1] << held << " " << x[2] << held << "\n\n";
  }
  out << "END\n\nDistances\n";
  for (int p = 0; p < points; ++p) {
    const auto a = station(p % stationCount), b = point(p);
    out << "S" << p % stationCount << " P" << p << " "
        << std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]) << " 0.0001\n";
  }
  out << "END\n\nObservations\n";
  for (int p = 0; p < points; ++p) {
    const auto a = station(p % stationCount), b = point(p);
    const double east = b[0] - a[0], north = b[1] - a[1];
    const double anticlockwise = std::atan2(north, east);
    const double direction = (anticlockwise > 0.0 ? 2.0 * std::numbers::pi - anticlockwise
                                                  : -anticlockwise) * gonPerRadian;
    const double zenith =
        (std::numbers::pi / 2.0 - std::atan2(b[2] - a[2], std::hypot(east, north))) * gonPerRadian;
    out << "S" << p % stationCount << " P" << p << " " << direction << " " << zenith
        << " 0.0003 0.0003\n";
  }
  out << "END\n\nHeight differences\n";
  for (int p = 0; p + 1 < points; ++p)
    out << "P" << p << " P" << p + 1 << " " << point(p + 1)[2] - point(p)[2] << " 0.001\n";
  out << "END\n";
}

// Calculations through the application, and by the engine alone, whose
// medians are compared.
constexpr int comparedRuns = 5;

double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

struct Figures {
  double wall = 0.0;
  double cpu = 0.0;
};

Figures Measure(const std::function<void()>& step) {
  const double wall = vesk_bench::wall_seconds(), cpu = vesk_bench::cpu_seconds();
  step();
  return {vesk_bench::wall_seconds() - wall, vesk_bench::cpu_seconds() - cpu};
}

// Sleeps between events, so that waiting adds no CPU time of its own; the
// timer wakes it now and then for a condition that no event announces.
void WaitUntil(const std::function<bool()>& condition) {
  QTimer wake;
  wake.start(20);
  while (!condition()) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

CChildFrame& ActiveFrame(CVeskApp& app) { return *app.GetMainFrame()->ActiveFrame(); }

// The active document's plan view painted on the screen.
void PaintPlanView(CVeskApp& app) {
  auto& view = dynamic_cast<CVeskView&>(*ActiveFrame(app).ActiveView());
  view.viewport()->repaint();
}

std::unique_ptr<CVeskApp> Start(const std::vector<std::string>& arguments) {
  auto app = std::make_unique<CVeskApp>(StartupOptions{
      .initializeComLayer = {}, .installUiService = false, .installCalculation = true});
  if (!app->InitInstance(arguments)) std::abort();
  app->GetMainFrame()->resize(1280, 900);
  return app;
}

// Clicks Import, then Done, in the import dialog once it shows.
void ImportAllWhenTheDialogShows() {
  auto* poll = new QTimer(QApplication::instance());
  QObject::connect(poll, &QTimer::timeout, [poll] {
    auto* window = dynamic_cast<ImportDialogWindow*>(QApplication::activeModalWidget());
    if (!window || !window->isVisible()) return;
    poll->stop();
    poll->deleteLater();
    window->ImportButton()->click();
    window->DoneButton()->click();
  });
  poll->start(5);
}

// Notes when the document tells of the calculation's results: the views draw
// them from then on, within the same pass of the event loop or the next.
class Watch : public DocumentObserver {
public:
  void OnUpdate(int hint, VeskObject*) override {
    if (hint != CVeskDoc::hintCalculated) return;
    ++calculated;
    resultsWall = vesk_bench::wall_seconds();
    resultsCpu = vesk_bench::cpu_seconds();
  }
  int calculated = 0;
  double resultsWall = 0.0;
  double resultsCpu = 0.0;
};

// Where the steps are told: standard error with --table, whose lines alone
// go to standard output.
std::FILE* report = stdout;

void Row(const char* step, const Figures& figures, const char* goal) {
  std::fprintf(report, "%-46s %8.3f %8.3f   %s\n", step, figures.wall, figures.cpu, goal);
}

// The measuring process: start-up with the document until it is painted, the
// first time and again after closing it.
int StartWithTheDocument(const vesk_bench::path_options& options) {
  ui::ScriptedUiService service;
  const ui::ServiceScope scope(service);
  std::unique_ptr<CVeskApp> app;
  const vesk_bench::path_figures figures = vesk_bench::time_path(
      options.repeats,
      [&] {
        app = Start({options.measured.string()});
        PaintPlanView(*app);
      },
      [&] {
        app->GetDocTemplate().CloseAllDocuments();
        app.reset();
      });
  vesk_bench::print_path(options, "open a document in a fresh process, painted", figures);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  vesk_bench::path_options options;
  options.points = 20000;
  if (!vesk_bench::parse_path_options(argc, argv, 2 * stationCount + 1, options)) return 2;
  const int points = options.points;
  if (!options.measured.empty()) {
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                       QString::fromStdString(options.measured.parent_path().string()));
    QApplication application(argc, argv);
    return StartWithTheDocument(options);
  }
  if (options.table) report = stderr;
  QTemporaryDir folder;
  // The application's profile in a folder of the run's own.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
  QApplication application(argc, argv);
  ui::ScriptedUiService service;
  const ui::ServiceScope scope(service);
  *CVeskDoc::GetThreadedCalculation() = 1;
  const std::filesystem::path input = folder.filePath("network.inp").toStdString();
  const std::string document = folder.filePath("network.vsk").toStdString();
  WriteInputFile(input, points);

  std::fprintf(report, "%d points, %d stations, %d observations\n", points, stationCount, 3 * points - 1);
  std::fprintf(report, "%-46s %8s %8s   %s\n", "step", "wall s", "CPU s", "goal");
  std::unique_ptr<CVeskApp> app;
  Row("start-up, import of the input file, painted", Measure([&] {
        app = Start({"-n"});
        service.expectFileDialog(input.string());
        ImportAllWhenTheDialogShows();
        app->GetMainFrame()->Router().Execute(command::importVornFile);
        PaintPlanView(*app);
      }),
      "< 3 s");
  CVeskDoc& imported = ActiveFrame(*app).Document();
  if (imported.GetNetwork().GetPoints().size() != static_cast<std::size_t>(points)) {
    std::fputs("the input file was not imported whole\n", stderr);
    return 1;
  }
  Watch watch;
  imported.AddObserver(&watch);
  Figures painted;
  const auto calculate = [&] {
    const int before = watch.calculated;
    return Measure([&] {
      app->GetMainFrame()->Router().Execute(command::calculate);
      WaitUntil([&] { return watch.calculated > before && !imported.IsCalculating(); });
      PaintPlanView(*app);
      painted = {vesk_bench::wall_seconds() - watch.resultsWall, vesk_bench::cpu_seconds() - watch.resultsCpu};
    });
  };
  const Figures calculated = calculate();
  Row("calculate (error propagation), painted", calculated, "");
  Row("  of it results shown, ellipses painted", painted, "");
  const Figures bridged = Measure([&] {
    const std::atomic<bool> noAbort{false};
    VornAXCalcul calculation;
    if (!calculation.Calculate(imported.GetNetwork(), *GetParameterBlock(&imported), noAbort))
      std::abort();
  });
  Row("  the same through the bridge alone, no view", bridged, "");
  vesk_bench::ErrorPropagation engine;
  const Figures direct = Measure(
      [&] { engine = vesk_bench::EngineErrorPropagation(imported.GetNetwork(), *GetParameterBlock(&imported)); });
  Row("  the engine's own error propagation", {engine.seconds, direct.cpu}, "");
  // Both swing from run to run by as much as the calculation's whole exchange
  // costs: the goal is judged on the medians of runs taken in turn.
  std::vector<double> applicationRuns{calculated.wall}, engineRuns{engine.seconds};
  // The table wants the saved document alone.
  for (int run = 1; run < (options.table ? 1 : comparedRuns); ++run) {
    // Insert > Calculate switches automatic calculation off, then on again with a run.
    app->GetMainFrame()->Router().Execute(command::calculate);
    applicationRuns.push_back(calculate().wall);
    engineRuns.push_back(
        vesk_bench::EngineErrorPropagation(imported.GetNetwork(), *GetParameterBlock(&imported)).seconds);
  }
  imported.RemoveObserver(&watch);
  const double applicationMedian = Median(applicationRuns), engineMedian = Median(engineRuns);
  const std::string ofRuns = "median of " + std::to_string(comparedRuns) + " in turn";
  std::fprintf(report, "%-46s %8.3f\n", ("calculate, " + ofRuns).c_str(), applicationMedian);
  std::fprintf(report, "%-46s %8.3f\n", ("  the engine's own, " + ofRuns).c_str(), engineMedian);
  std::fprintf(report, "%-46s %8.2f            < 1.5\n", "  ratio of the medians, application / engine",
              applicationMedian / engineMedian);
  double deviation = 0.0;
  std::size_t row = 0;
  for (const ItemList* list : {&imported.GetNetwork().GetStations(), &imported.GetNetwork().GetPoints()})
    for (const VeskItem* item : *list) {
      const ErrorEllipses& e = static_cast<const Object*>(item)->ellipses;
      const double mine[] = {e.major[0], e.minor[0], e.sx[0], e.sx[1], e.sx[2]};
      const vesk_bench::EllipseFigures& theirs = engine.figures.at(row++);
      const double reference[] = {theirs[0], theirs[1], theirs[9], theirs[10], theirs[11]};
      for (int k = 0; k < 5; ++k)
        if (reference[k] != 0.0)
          deviation = std::max(deviation, std::abs(mine[k] - reference[k]) / std::abs(reference[k]));
    }
  std::fprintf(report, "%-46s %8.1e\n", "  largest relative deviation from the engine", deviation);

  service.expectFileDialog(document);
  Row("save as", Measure([&] { app->GetMainFrame()->Router().Execute(command::fileSaveAs); }), "< 0.5 s");
  StopAllCalculationThreads();
  app->GetDocTemplate().CloseAllDocuments();
  app.reset();
  Row("start-up, opening the document, painted", Measure([&] {
        app = Start({document});
        PaintPlanView(*app);
      }),
      "< 1 s (reopen < 0.5 s)");
  app->GetDocTemplate().CloseAllDocuments();
  app.reset();
  std::fprintf(report, "%-46s %8.0f MiB\n", "peak memory of the process", vesk_bench::peak_rss_mib());
  return vesk_bench::run_measuring_process(argc, argv, document);
}
