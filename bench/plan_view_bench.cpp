// The plan view of a large network: drawing a whole client area into the
// view's buffer, and repainting from the buffer when the view is exposed or
// scrolled a little. Points lie on a grid seen by 100 stations; every point
// is observed three times; every object has error ellipses and a name.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <QPainter>
#include <sys/resource.h>

#include <cmath>
#include <memory>
#include <string>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/PaintRecording.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/PictureReplay.h"

namespace {

constexpr int stationCount = 100;
constexpr double extent = 1000.0;  // metres on each axis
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

template <class Kind>
vesk::Object* AddObject(vesk::CVeskDoc& document, const std::string& name, double x, double y,
                        int index) {
  auto object = std::make_unique<Kind>();
  object->SetName(name, vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
  object->position.SetXYZ(x, y, 0.0);
  // Axes of a few millimetres, turning from object to object.
  for (int plane = 0; plane < 3; ++plane) {
    object->ellipses.major[plane] = 0.002 + 0.0005 * (index % 7);
    object->ellipses.minor[plane] = 0.001 + 0.0003 * (index % 5);
    object->ellipses.phi[plane] = (index * 37) % 400;
  }
  return document.GetNetwork().AddObject(std::move(object), vesk::Network::addRestoring);
}

// Stations on a ring round the grid; each point observed by a direction and
// a distance from its nearest station and a direction from the next one.
void BuildNetwork(vesk::CVeskDoc& document, int pointCount) {
  const vesk::CurrentDocumentScope current(&document);
  std::vector<vesk::Object*> stations;
  for (int i = 0; i < stationCount; ++i) {
    const double angle = 2.0 * 3.141592653589793 * i / stationCount;
    stations.push_back(AddObject<vesk::Station>(document, "S" + std::to_string(i),
                                                extent / 2 * (1 + 0.95 * std::cos(angle)),
                                                extent / 2 * (1 + 0.95 * std::sin(angle)), i));
  }
  const int side = static_cast<int>(std::ceil(std::sqrt(pointCount)));
  vesk::Network& network = document.GetNetwork();
  for (int i = 0; i < pointCount; ++i) {
    const double x = extent * (0.1 + 0.8 * (i % side) / side);
    const double y = extent * (0.1 + 0.8 * (i / side) / side);
    vesk::Object* point = AddObject<vesk::Point>(document, "P" + std::to_string(i), x, y, i);
    const double angle = std::atan2(y - extent / 2, x - extent / 2);
    const int nearest =
        static_cast<int>(std::lround((angle < 0 ? angle + 2 * 3.141592653589793 : angle) /
                                     (2 * 3.141592653589793) * stationCount)) %
        stationCount;
    vesk::Object* from = stations[nearest];
    vesk::Object* next = stations[(nearest + 1) % stationCount];
    network.AddObservation(std::make_unique<vesk::Direction>(from, point), 0);
    network.AddObservation(std::make_unique<vesk::Distance>(from, point), 0);
    network.AddObservation(std::make_unique<vesk::Direction>(next, point), 0);
  }
}

// A shown plan view of the network, the whole network in its client area.
struct PlanViewFixture {
  explicit PlanViewFixture(int pointCount) {
    vesk::SetAppHost(&host);
    BuildNetwork(document, pointCount);
    vesk::PlayGround& frame = *document.GetPlayGround();
    for (vesk::AxisRange& range : frame.boundary) range = {0, extent, 0};
    frame.showEllipses = 1;
    view = std::make_unique<vesk::CVeskView>(document, nullptr);
    view->resize(clientWidth + 2 * view->frameWidth(), clientHeight + 2 * view->frameWidth());
    view->show();
    QApplication::processEvents();
    const vesk::DevicePoint whole = frame.GetLogicalExtent(0);
    const double fit = std::min(clientWidth / std::abs(double(whole.x)),
                                clientHeight / std::abs(double(whole.y)));
    const vesk::DPoint scale = frame.GetPlaneScale(0);
    frame.SetPlaneScale(scale.x * fit, scale.y * fit, 0);
    view->UpdateScrollSizes();
  }
  ~PlanViewFixture() {
    view.reset();
    vesk::SetAppHost(nullptr);
    vesk::SetCurrentDocument(nullptr);
  }
  BenchHost host;
  vesk::CVeskDoc document;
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

BENCHMARK(DrawWholeFrame)->Arg(2'000)->Arg(5'000)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordWholeFrame)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RecordFirstFrame)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(PlayWholeFrame)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PlayOnOneThread)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintFromBuffer)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScrollByALine)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond);

}  // namespace
