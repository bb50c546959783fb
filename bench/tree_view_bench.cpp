// The tree view of a large network: opening the point category (its leaves
// made, sorted by name and the visible ones painted) and rebuilding the tree
// with that category open, as an import's refresh does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/CVeskTreeView.h"

namespace {

// Points named out of order ("P<n>" with scattered n), so that the sort works.
void BuildNetwork(vesk::CVeskDoc& document, int pointCount) {
  const vesk::CurrentDocumentScope current(&document);
  vesk::Network& network = document.GetNetwork();
  for (int i = 0; i < 100; ++i) {
    auto station = std::make_unique<vesk::Station>();
    station->SetName("S" + std::to_string(i), vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
    network.AddObject(std::move(station), vesk::Network::addRestoring);
  }
  for (int i = 0; i < pointCount; ++i) {
    auto point = std::make_unique<vesk::Point>();
    const int number = static_cast<int>((i * 7919L) % pointCount);
    point->SetName("P" + std::to_string(number), vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
    network.AddObject(std::move(point), vesk::Network::addRestoring);
  }
}

struct TreeFixture {
  explicit TreeFixture(int pointCount) {
    BuildNetwork(document, pointCount);
    tree = std::make_unique<vesk::CVeskTreeView>(document, nullptr);
    tree->resize(250, 800);
    tree->show();
    QApplication::processEvents();
    for (int i = 0; i < tree->NetworkRoot()->childCount(); ++i)
      if (tree->NetworkRoot()->child(i)->text(0) == "Point") points = tree->NetworkRoot()->child(i);
  }
  ~TreeFixture() { vesk::SetCurrentDocument(nullptr); }
  vesk::CVeskDoc document;
  std::unique_ptr<vesk::CVeskTreeView> tree;
  QTreeWidgetItem* points = nullptr;
};

void OpenCategory(benchmark::State& state) {
  TreeFixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    fixture.points->setExpanded(true);
    fixture.tree->viewport()->repaint();
    state.PauseTiming();
    fixture.points->setExpanded(false);
    fixture.tree->viewport()->repaint();
    state.ResumeTiming();
  }
  state.counters["leaves"] = static_cast<double>(state.range(0));
}

void RebuildWithTheCategoryOpen(benchmark::State& state) {
  TreeFixture fixture(static_cast<int>(state.range(0)));
  fixture.points->setExpanded(true);
  for (auto _ : state) {
    fixture.document.UpdateViews(false, vesk::CVeskDoc::hintRefresh, nullptr);
    fixture.tree->viewport()->repaint();
  }
  state.counters["leaves"] = static_cast<double>(state.range(0));
}

BENCHMARK(OpenCategory)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(RebuildWithTheCategoryOpen)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
