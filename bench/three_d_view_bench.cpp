// The 3-D view drawing a large DXF drawing: one frame of N line segments
// rendered by OpenGL and read back, in a view of 1200 x 800 pixels, once
// replaying the drawing's compiled list and once right after the document
// told of a change, which compiles the list anew. Under an X server without
// a graphics card (xvfb-run) that is Mesa's software renderer.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QtTest/QTest>
#include <memory>
#include <random>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/views/CVesk3DView.h"

namespace {

constexpr double extent = 100.0;  // metres on each axis
constexpr int clientWidth = 1200;
constexpr int clientHeight = 800;

// Segments of up to 10 m, seeded, inside the boundary -100..100.
void BuildDrawing(vesk::CVeskDoc& document, int segmentCount) {
  const vesk::CurrentDocumentScope current(&document);
  std::mt19937 random(1);
  std::uniform_real_distribution<float> coordinate(-extent, extent);
  std::uniform_real_distribution<float> step(-5.0F, 5.0F);
  vesk::DxfNumberSets numbering{{"LINE_", {}}};
  for (int i = 0; i < segmentCount; ++i) {
    auto line = std::make_unique<vesk::DxfElement>(vesk::dxfLine);
    line->position.SetXYZ(coordinate(random), coordinate(random), coordinate(random) / 10);
    line->StoreVertex(0);
    line->position.SetXYZ(line->position.x + step(random), line->position.y + step(random),
                          line->position.z);
    line->StoreVertex(1);
    document.GetDrawing().AddElement(std::move(line), false, &numbering);
  }
}

struct ThreeDViewFixture {
  explicit ThreeDViewFixture(int segmentCount) {
    for (vesk::AxisRange& range : document.GetPlayGround()->boundary) range = {-extent, extent, 0};
    BuildDrawing(document, segmentCount);
    view = std::make_unique<vesk::CVesk3DView>(&document);
    // Deep enough planes for the whole drawing.
    view->SetViewing(vesk::CVesk3DView::orthographic, -50, 50);
    view->resize(clientWidth, clientHeight);
    view->show();
    if (!QTest::qWaitForWindowExposed(view.get()) || !view->IsReady()) ready = false;
  }
  vesk::CVeskDoc document;
  std::unique_ptr<vesk::CVesk3DView> view;
  bool ready = true;
};

// Frames drawn and read back; with `changed` the document tells of a change
// before each.
void RenderFrames(benchmark::State& state, bool changed) {
  ThreeDViewFixture fixture(static_cast<int>(state.range(0)));
  if (!fixture.ready) {
    state.SkipWithError(("no OpenGL: " + fixture.view->ErrorString()).c_str());
    return;
  }
  long lit = 0;
  for (auto _ : state) {
    if (changed) fixture.document.UpdateViews(false, vesk::CVeskDoc::hintChanged, nullptr);
    const QImage picture = fixture.view->GrabPicture();
    benchmark::DoNotOptimize(picture.constBits());
    lit = picture.pixel(clientWidth / 2, clientHeight / 2);
  }
  benchmark::DoNotOptimize(lit);
  state.counters["segments"] = static_cast<double>(fixture.document.GetDrawing().GetElements().size());
}

void RenderFrame(benchmark::State& state) { RenderFrames(state, false); }
void RenderChangedFrame(benchmark::State& state) { RenderFrames(state, true); }

BENCHMARK(RenderFrame)->Arg(0)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(RenderChangedFrame)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
