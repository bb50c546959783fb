// The plan view of a large network: drawing a whole client area into the
// view's buffer, and repainting from the buffer when the view is exposed or
// scrolled a little. Points lie on a grid seen by 100 stations; every point
// is observed three times; every object has error ellipses and a name.
//
//   vesk_plan_view_bench [--benchmark_... options]          the suite
//   vesk_plan_view_bench --points N [--repeat R] [--table]  the first whole
//       frame and scroll in this process beside the repeated ones
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMainWindow>
#include <QPainter>
#include <QScrollBar>
#include <QToolBar>
#include <QWidget>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/PaintRecording.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/PictureReplay.h"
#include "stages/path_timing.h"
#include "views/plan_network.h"

namespace {

constexpr int clientWidth = 1200;
constexpr int clientHeight = 800;

class BenchHost : public vesk::AppHost {
public:
  vesk::AppView* GetActiveView() const override { return nullptr; }
  void ActivateView(vesk::AppView*) override {}
  std::vector<vesk::AppView*> GetViews(const vesk::CVeskDoc&) const override { return {}; }
  void NotifyMainFrame(int, int) override {}
  void ShowStatusMessage(std::string_view) override {}
  void Open3DProperties(int) override {}
  bool RunSettingsSheet() override { return false; }
  bool RunItemPropertySheet(const std::vector<vesk::VeskItem*>&, vesk::PlayGround*, int,
                            int) override {
    return false;
  }
  bool RunObjectSheet(vesk::VeskItem&) override { return false; }
  bool RunObservationSheet(vesk::VeskItem&) override { return false; }
  bool RunObservationDialog(int, vesk::VeskItem*) override { return false; }
};

// Counts the paints of the widget it watches: a view shown inside a window
// on the screen is painted at the window's next update, not at once.
struct PaintCounter : QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
  int paints = 0;
};

// A plan view of the network sized to 1200 x 800 pixels, the whole network
// in it; shown unless told not to (its first picture then waits for Show).
// It opens inside a main window with a tool bar already on the screen, as
// the program's views do: the window's buffer, and the threads Qt paints
// large areas with (started by the tool bar's first paint), are there
// before the view's first picture.
struct PlanViewFixture {
  explicit PlanViewFixture(int pointCount, bool shown = true) {
    vesk::SetAppHost(&host);
    vesk_bench::BuildPlanNetwork(document, pointCount);
    QToolBar* tools = window.addToolBar("Plan");
    tools->addAction("Zoom total");
    window.setCentralWidget(new QWidget);
    view = std::make_unique<vesk::CVeskView>(document, window.centralWidget());
    view->resize(clientWidth + 2 * view->frameWidth(), clientHeight + 2 * view->frameWidth());
    view->hide();
    window.resize(view->width(), view->height() + tools->sizeHint().height());
    window.show();
    QApplication::processEvents();
    vesk::PlayGround& frame = *document.GetPlayGround();
    const vesk::DevicePoint whole = frame.GetLogicalExtent(0);
    const double fit = std::min(clientWidth / std::abs(double(whole.x)),
                                clientHeight / std::abs(double(whole.y)));
    const vesk::DPoint scale = frame.GetPlaneScale(0);
    frame.SetPlaneScale(scale.x * fit, scale.y * fit, 0);
    view->UpdateScrollSizes();
    if (shown) Show();
  }
  ~PlanViewFixture() {
    view.reset();
    vesk::SetAppHost(nullptr);
    vesk::SetCurrentDocument(nullptr);
  }
  // Shows the view and waits until it is painted.
  void Show() {
    PaintCounter counter;
    view->viewport()->installEventFilter(&counter);
    view->show();
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (counter.paints == 0 && std::chrono::steady_clock::now() < patience) QApplication::processEvents();
    view->viewport()->removeEventFilter(&counter);
    QApplication::processEvents();
  }
  BenchHost host;
  vesk::CVeskDoc document;
  QMainWindow window;
  std::unique_ptr<vesk::CVeskView> view;
};

// User and system CPU milliseconds of the whole process so far: the picture
// is played, and recorded, on several threads.
double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Measures the process's CPU time over the loop that follows, per iteration.
class ProcessCpu {
public:
  explicit ProcessCpu(benchmark::State& state) : state_(state), start_(ProcessCpuMs()) {}
  ~ProcessCpu() {
    state_.counters["process_cpu_ms"] =
        benchmark::Counter(ProcessCpuMs() - start_, benchmark::Counter::kAvgIterations);
  }

private:
  benchmark::State& state_;
  double start_;
};

void Counters(benchmark::State& state, const vesk::CVeskDoc& document) {
  vesk::CVeskDoc& network = const_cast<vesk::CVeskDoc&>(document);
  state.counters["objects"] = static_cast<double>(network.GetNetwork().GetAllObjects().size());
  state.counters["observations"] =
      static_cast<double>(network.GetNetwork().GetAllObservations().size());
}

// A model change: the whole client area drawn anew into the buffer.
void DrawWholeFrame(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  const ProcessCpu cpu(state);
  for (auto _ : state) {
    fixture.view->InvalidateView();
    benchmark::DoNotOptimize(fixture.view->Picture().constBits());
  }
  Counters(state, fixture.document);
}

// The parts of a whole frame: the drawing recorded on the user-interface
// thread, and the recording played into the buffer on the replay's threads.
// Into one recording that keeps its memory, as the view's does.
void RecordClientArea(PlanViewFixture& fixture, vesk::PaintRecording& recording) {
  vesk::CVeskView& view = *fixture.view;
  const QSize client = view.viewport()->size();
  recording.Restart(client, view.logicalDpiX(), view.logicalDpiY());
  const vesk::CurrentDocumentScope current(&fixture.document);
  const QImage metrics(1, 1, QImage::Format_RGB32);
  vesk::DeviceContext dc(recording, metrics);
  view.OnPrepareDC(dc);
  view.DrawContents(dc, vesk::Rect{0, 0, client.width(), client.height()});
  recording.MakeIndex();
}

void RecordWholeFrame(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  vesk::PaintRecording recording({}, 96, 96);
  const ProcessCpu cpu(state);
  for (auto _ : state) RecordClientArea(fixture, recording);
  Counters(state, fixture.document);
}

// The first recording of the names: a recording of its own each time, so
// every name is laid out anew.
void RecordFirstFrame(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  const ProcessCpu cpu(state);
  for (auto _ : state) {
    vesk::PaintRecording recording({}, 96, 96);
    RecordClientArea(fixture, recording);
  }
  Counters(state, fixture.document);
}

void PlayWholeFrame(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  vesk::PaintRecording recording({}, 96, 96);
  RecordClientArea(fixture, recording);
  const std::shared_ptr<vesk::PictureReplay> replay = vesk::PictureReplay::Shared();
  QImage picture(recording.DeviceSize(), QImage::Format_RGB32);
  const ProcessCpu cpu(state);
  for (auto _ : state) {
    picture.fill(Qt::white);
    replay->Play(recording, picture, picture.rect(), {});
    benchmark::DoNotOptimize(picture.constBits());
  }
  Counters(state, fixture.document);
  state.counters["threads"] = replay->Threads();
}

// The same recording played on the calling thread alone, as one painter
// draws it: what the threads share out.
void PlayOnOneThread(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  vesk::PaintRecording recording({}, 96, 96);
  RecordClientArea(fixture, recording);
  QImage picture(recording.DeviceSize(), QImage::Format_RGB32);
  const ProcessCpu cpu(state);
  for (auto _ : state) {
    picture.fill(Qt::white);
    QPainter painter(&picture);
    recording.Replay(painter, picture.rect());
    benchmark::DoNotOptimize(picture.constBits());
  }
  Counters(state, fixture.document);
}

// An expose: the buffer copied to the screen.
void RepaintFromBuffer(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  fixture.view->Picture();
  const ProcessCpu cpu(state);
  for (auto _ : state) fixture.view->viewport()->repaint();
  Counters(state, fixture.document);
}

// A scroll by a line: what stays visible moves, the new strip is drawn, and
// the viewport repaints from the buffer.
void ScrollByALine(benchmark::State& state) {
  PlanViewFixture fixture(static_cast<int>(state.range(0)));
  vesk::PlayGround& frame = *fixture.document.GetPlayGround();
  const vesk::DPoint scale = frame.GetPlaneScale(0);
  frame.SetPlaneScale(scale.x * 2, scale.y * 2, 0);  // something to scroll over
  fixture.view->UpdateScrollSizes();
  fixture.view->Picture();
  QScrollBar* bar = fixture.view->verticalScrollBar();
  int step = 16;
  const ProcessCpu cpu(state);
  for (auto _ : state) {
    if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
    bar->setValue(bar->value() + step);
    fixture.view->viewport()->repaint();
  }
  Counters(state, fixture.document);
}

BENCHMARK(DrawWholeFrame)->Arg(2'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordWholeFrame)->Arg(2'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordFirstFrame)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayWholeFrame)->Arg(2'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlayOnOneThread)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintFromBuffer)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollByALine)->Arg(2'000)->Arg(20'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// --- One network in this process: the first operation and the repeated one ---

// The first whole frame (the view shown and painted) and the first scroll by
// 16 pixels, each beside its repeats.
void MeasurePaths(const vesk_bench::path_options& options) {
  PlanViewFixture fixture(options.points, false);
  vesk::CVeskView& view = *fixture.view;
  bool shown = false;
  vesk_bench::print_path(options, "plan view, whole frame", vesk_bench::time_path(options.repeats, [&] {
                           if (!std::exchange(shown, true)) {
                             fixture.Show();
                             return;
                           }
                           view.InvalidateView();
                           view.viewport()->repaint();
                         }));

  // Zoomed in twice, so that there is something to scroll over.
  vesk::PlayGround& frame = *fixture.document.GetPlayGround();
  const vesk::DPoint scale = frame.GetPlaneScale(0);
  frame.SetPlaneScale(scale.x * 2, scale.y * 2, 0);
  view.UpdateScrollSizes();
  view.viewport()->repaint();
  QScrollBar* bar = view.verticalScrollBar();
  int step = 16;
  vesk_bench::print_path(options, "scroll by 16 px", vesk_bench::time_path(options.repeats, [&] {
                           if (bar->value() + step > bar->maximum() || bar->value() + step < 0) step = -step;
                           bar->setValue(bar->value() + step);
                           view.viewport()->repaint();
                         }));
}

}  // namespace

// Without options the Google Benchmark suite runs; with the paths' command
// line (`--points N [--repeat R] [--table]`) one network is measured in this
// process, the first operation beside the repeated one.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  if (argc == 1 || std::string_view(argv[1]).starts_with("--benchmark")) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
  }
  vesk_bench::path_options options;
  options.points = 20'000;
  if (!vesk_bench::parse_path_options(argc, argv, 1, options)) return 2;
  vesk_bench::print_note(options, std::to_string(options.points) + " points, 1200 x 800 pixels");
  // Started as the program starts them, before a document is read.
  const std::shared_ptr<vesk::PictureReplay> replay = vesk::PictureReplay::Shared();
  MeasurePaths(options);
  return 0;
}
