// The list view of a large network: the point list shown (rows made, sorted
// by name, the visible ones painted) and the network summary sorted by a
// column, as a click on its heading does.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/views/CVeskListView.h"

namespace {

// Points named and placed out of order, so that both sorts work.
struct ListFixture {
  explicit ListFixture(int pointCount) {
    {
      const vesk::CurrentDocumentScope current(&document);
      for (int i = 0; i < pointCount; ++i) {
        auto point = std::make_unique<vesk::Point>();
        const int number = static_cast<int>((i * 7919L) % pointCount);
        point->SetName("P" + std::to_string(number), vesk::VeskItem::nameLong | vesk::VeskItem::nameShort);
        point->position.SetXYZ(number % 997 * 0.25, i * 0.5, 0.0);
        document.GetNetwork().AddObject(std::move(point), vesk::Network::addRestoring);
      }
    }
    list = std::make_unique<vesk::CVeskListView>(document, nullptr);
    list->resize(900, 400);
    list->show();
    QApplication::processEvents();
  }
  ~ListFixture() { vesk::SetCurrentDocument(nullptr); }
  void Show(const std::string& path) {
    vesk::TreePath object(path);
    document.UpdateViews(false, vesk::CVeskDoc::hintCategory, &object);
    list->viewport()->repaint();
  }
  vesk::CVeskDoc document;
  std::unique_ptr<vesk::CVeskListView> list;
};

void ShowPointList(benchmark::State& state) {
  ListFixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) fixture.Show("Network\\Point");
  state.counters["rows"] = static_cast<double>(fixture.list->RowCount());
}

void SortSummaryByX(benchmark::State& state) {
  ListFixture fixture(static_cast<int>(state.range(0)));
  fixture.Show("Network");
  for (auto _ : state) {
    fixture.list->OnColumnClick(1);
    fixture.list->viewport()->repaint();
  }
  state.counters["rows"] = static_cast<double>(fixture.list->RowCount());
}

BENCHMARK(ShowPointList)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(SortSummaryByX)->Arg(2'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

}  // namespace
