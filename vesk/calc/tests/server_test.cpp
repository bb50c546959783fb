/*
 * Checks that the error ellipses a document gets from a worker's calculation equal those of the
 * engine when it is fed the same network directly. EngineFigures copies the model into an engine
 * project through the Fill functions, runs the engine and returns one Figures record per object
 * row, then one per relation. Each test makes this direct run first, since it reads the live
 * network, then starts the document's own calculation and processes events until
 * CollectingPlanView has tried to collect the results. The calculation factory is shared state, so
 * it is set before CalculateDocument and cleared again afterwards.
 */
#include <QApplication>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <numbers>
#include <string>
#include <vector>

#include "CalcTesting.h"
#include "FakeAppHost.h"
#include "feedback/Feedback.h"
#include "project/project.h"
#include "shared/ItemTypes.h"
#include "ui/GuiThread.h"
#include "vesk/calc/VornAXCalcul.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/PlanViewObserver.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vorn/vorn.h"

namespace vesk::test {
namespace {

// A half circle is 200 gon, so 100 gon times this factor gives pi / 2.
constexpr double radiansPerGon = std::numbers::pi / 200.0;

// A plan view that lets its document collect the results on this thread.
class CollectingPlanView : public PlanViewObserver {
public:
  // The view registers itself here and unregisters in its destructor, so it must be declared after
  // its document and go before it.
  explicit CollectingPlanView(CVeskDoc& document) : document_(document) { document_.AddPlanView(this); }
  ~CollectingPlanView() override { document_.RemovePlanView(this); }
  std::vector<VeskItem*> GetSelection() const override { return {}; }
  void SetSelection(const std::vector<VeskItem*>&) override {}
  void ReturnToSelectMode(bool) override {}
  void InvalidateView() override {}
  void SetPlane(int) override {}
  void ScrollToDevicePoint(DevicePoint) override {}
  bool IsFrameVisible() const override { return true; }
  void ShowFrame(bool) override {}
  void CloseFrame() override {}
  void UpdateFrameTitle() override {}
  // The collecting is posted to the GUI thread, so both flags are written and read there and need
  // no lock. A run that failed is not collected, yet it still sets ended_, so a waiting test does
  // not hang on it.
  void PostCalculationFinished(bool success) override {
    ui::postToGuiThread([this, success] {
      applied_ = success && document_.CollectCalculationResults();
      ended_ = true;
    });
  }
  bool Ended() const { return ended_; }
  bool Applied() const { return applied_; }

private:
  CVeskDoc& document_;
  bool ended_ = false;
  bool applied_ = false;
};

// The figures of one ellipse record: Major, Minor, Phi (gon) of the planes
// 12, 13, 23, then sx1 to sx3.
using Figures = std::array<double, 12>;

// Plane p fills figures 3p to 3p + 2, so the 23 plane (p = 2) takes 6 to 8 and sx takes 9 to 11.
// Phi is copied unconverted, because the model's ellipses are compared in gon.
Figures FiguresOf(const ErrorEllipses& ellipses) {
  Figures figures{};
  for (std::size_t p = 0; p < 3; ++p) {
    figures[3 * p] = ellipses.major[p];
    figures[3 * p + 1] = ellipses.minor[p];
    figures[3 * p + 2] = ellipses.phi[p];
  }
  std::copy(ellipses.sx, ellipses.sx + 3, figures.begin() + 9);
  return figures;
}

// The engine's results hold Phi in radians; dividing by the factor brings them to the model's gon,
// so pi / 4 becomes 50. The order must match FiguresOf, as figures are compared by index.
Figures FiguresOfRow(const result& run, int row) {
  const auto gon = [](double radians) { return radians / radiansPerGon; };
  return {run.Major12[row], run.Minor12[row], gon(run.Phi12[row]),
          run.Major13[row], run.Minor13[row], gon(run.Phi13[row]),
          run.Major23[row], run.Minor23[row], gon(run.Phi23[row]),
          run.sx1[row],     run.sx2[row],     run.sx3[row]};
}

Figures FiguresOfRelation(const edit_rel& row) {
  const auto gon = [](double radians) { return radians / radiansPerGon; };
  return {row.Major12, row.Minor12, gon(row.Phi12), row.Major13, row.Minor13, gon(row.Phi13),
          row.Major23, row.Minor23, gon(row.Phi23), row.sx1,     row.sx2,     row.sx3};
}

// A figure may differ by a billionth of the direct value, plus 1e-15 so that a direct value of
// zero has some tolerance too: 0.004 allows about 4e-12. At least one direct figure must be
// nonzero, otherwise two empty records would pass as equal.
void ExpectSameFigures(const Figures& bridged, const Figures& direct) {
  bool anyEllipse = false;
  for (std::size_t k = 0; k < bridged.size(); ++k) {
    EXPECT_NEAR(bridged[k], direct[k], 1e-9 * std::abs(direct[k]) + 1e-15) << "figure " << k;
    anyEllipse = anyEllipse || direct[k] != 0.0;
  }
  EXPECT_TRUE(anyEllipse);
}

// The name must be shorter than the field, because strcpy also writes the closing null. A name too
// long fails the test and leaves the field as it was, but the caller goes on.
void Name(char* field, std::size_t size, const std::string& name) {
  ASSERT_LT(name.size(), size);
  std::strcpy(field, name.c_str());
}

int StatusCode(int state) { return state == Location::stateFixed ? 4 : 1; }

// Serves station and point rows alike, which share these field names. States 0 to 2 belong to the
// position; a station's states 3 to 5, for its rotation, are filled in by FillRows.
template <class Row>
void FillObjectRow(Row& row, Object& object) {
  Name(row.name, sizeof row.name, object.GetShortName());
  row.sel = 1;
  row.X1 = object.position.x;
  row.X2 = object.position.y;
  row.X3 = object.position.z;
  row.d1 = StatusCode(object.FixStateRef(0));
  row.d2 = StatusCode(object.FixStateRef(1));
  row.d3 = StatusCode(object.FixStateRef(2));
}

// The triplet must have a component of this kind, as the pointer is used unchecked. The standard
// deviation is evaluated here from the component's model with the given block, so the row holds a
// plain number.
void FillMeasurementRow(edit_mes& row, const Triplet& triplet, int kind, int sel,
                        const ParameterBlock& block) {
  row.sel = sel;
  Name(row.source, sizeof row.source, triplet.from->GetShortName());
  Name(row.target, sizeof row.target, triplet.to->GetShortName());
  const Measurement& component = *triplet.GetComponent(kind);
  row.real = component.GetValue();
  row.std = component.GetStdDevModel(block).Evaluate(&triplet);
}

// The network's rows written straight into an engine project, independently
// of the records the bridge hands the server.
void FillRows(project& run, const Network& network, const ParameterBlock& block) {
  // Rows take the network's own order, and the tests later find an object's figures by that index.
  for (std::size_t i = 0; i < network.GetStations().size(); ++i) {
    auto& station = *static_cast<Station*>(network.GetStations()[i]);
    edit_sta& row = run.edit_sta[i];
    FillObjectRow(row, station);
    // The model keeps rotations in gon and the row takes radians: 37 gon becomes about 0.5812.
    row.X1rot = station.rotation.x * radiansPerGon;
    row.X2rot = station.rotation.y * radiansPerGon;
    row.X3rot = station.rotation.z * radiansPerGon;
    row.d1rot = StatusCode(station.FixStateRef(3));
    row.d2rot = StatusCode(station.FixStateRef(4));
    row.d3rot = StatusCode(station.FixStateRef(5));
  }
  for (std::size_t i = 0; i < network.GetPoints().size(); ++i)
    FillObjectRow(run.edit_tar[i], *static_cast<Point*>(network.GetPoints()[i]));
  // One triplet gives a row at the same index in each of the three measurement tables, which is
  // why projectalloc gets the triplet count three times.
  for (std::size_t i = 0; i < network.GetTriplets().size(); ++i) {
    const auto& triplet = *static_cast<const Triplet*>(network.GetTriplets()[i]);
    FillMeasurementRow(run.edit_dist[i], triplet, Measurement::kindDistance, obs_distance, block);
    FillMeasurementRow(run.edit_dir1[i], triplet, Measurement::kindHorizontalAngle,
                       obs_horizontal_direction, block);
    FillMeasurementRow(run.edit_dir2[i], triplet, Measurement::kindVerticalAngle,
                       obs_zenith_angle, block);
  }
  for (std::size_t i = 0; i < network.GetRelations().size(); ++i) {
    const auto& relation = *static_cast<const Relation*>(network.GetRelations()[i]);
    // A relation row is given only its two end names; its figures are read back after the run.
    Name(run.edit_rel[i].source, sizeof run.edit_rel[i].source, relation.from->GetShortName());
    Name(run.edit_rel[i].target, sizeof run.edit_rel[i].target, relation.to->GetShortName());
  }
}

// The engine's own error propagation of the network's rows: the figures of
// each station and point row, in order, then of each relation.
std::vector<Figures> EngineFigures(const Network& network, const ParameterBlock& block) {
  // The process id keeps test processes running side by side out of each other's folder, which is
  // removed at the end.
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("vesk-direct-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Feedback feedback;
  project run(&feedback, (folder / "direct").string().c_str());
  run.istat = -2;
  run.dim = 3;
  const auto count = [](const ItemList& items) { return static_cast<int>(items.size()); };
  const int objects = count(network.GetStations()) + count(network.GetPoints());
  const int triplets = count(network.GetTriplets());
  std::vector<Figures> figures;
  // The tables must be allocated before FillRows writes into them by index. EXPECT is used rather
  // than ASSERT, which cannot return from a function that has a result.
  EXPECT_EQ(run.projectalloc(count(network.GetStations()), count(network.GetPoints()), triplets, 0,
                             triplets, triplets, 0, count(network.GetRelations()), 0, 0),
            0);
  FillRows(run, network, block);
  {
    // The engine works on run and is destroyed at the end of this block, before the figures are
    // read from run.
    vorn engine(&run);
    EXPECT_EQ(engine.vornstart(), 0);
    EXPECT_EQ(engine.vornL2(), 0);
    EXPECT_EQ(engine.backtoproject(), 0);
  }
  // Without results no object rows are added, so the caller's check of the row count fails instead
  // of a later index.
  if (run.runresults)
    for (int row = 0; row < objects; ++row) figures.push_back(FiguresOfRow(*run.runresults, row));
  for (int i = 0; i < run.n_rel; ++i) figures.push_back(FiguresOfRelation(run.edit_rel[i]));
  std::filesystem::remove_all(folder);
  return figures;
}

// A workers' calculation through the real server that starts only when the
// test opens its gate: the worker makes its Project at its first run.
class GatedServer {
public:
  // The inner function blocks the worker before it has a Project. The wait tests open_ first, so a
  // gate opened early lets the worker straight through.
  GatedServer() {
    SetCalculationFactory([this] {
      return std::make_unique<VornAXCalcul>([this] {
        std::unique_lock lock(mutex_);
        waiting_ = true;
        opened_.wait(lock, [this] { return open_; });
        return VornAXCalcul::CreateProject();
      });
    });
  }
  // Opening the gate here releases a worker still waiting when an assertion leaves the test early.
  // The factory captures this object, so it must not stay set after it.
  ~GatedServer() {
    Open();
    SetCalculationFactory({});
  }
  bool Waiting() {
    const std::lock_guard lock(mutex_);
    return waiting_;
  }
  // The flag is set under the lock so that a worker between testing open_ and going to sleep
  // cannot miss the notification.
  void Open() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable opened_;
  bool waiting_ = false;
  bool open_ = false;
};

TEST(ServerTest, AWorkersErrorPropagationLandsOnTheRightObjectsAndMatchesTheEngineRunDirectly) {
  FakeAppHost host;
  *CVeskDoc::GetThreadedCalculation() = 1;
  CVeskDoc document;
  Network& network = document.GetNetwork();
  const ParameterBlock& block = *document.GetPlayGround();
  // S1 holds the datum; S2 stands turned, free, as do the points.
  Station& s1 = AddStation(network, "S1", 0, 0, 0);
  Station& s2 = AddStation(network, "S2", 10, 0.5, 0.3);
  // The turn makes the result depend on the rotation reaching the engine in the right unit.
  s2.rotation.SetXYZ(0, 0, 37);
  for (int component = 0; component < 6; ++component) s1.FixStateRef(component) = Location::stateFixed;
  Point& p1 = AddPoint(network, "P1", 5, 8, 1);
  Point& p2 = AddPoint(network, "P2", 4, -7, 0.5);
  Point& p3 = AddPoint(network, "P3", 12, 6, 2);
  for (Station* station : {&s1, &s2})
    for (Point* point : {&p1, &p2, &p3}) AddTriplet(network, *station, *point);
  auto relation = std::make_unique<Relation>(&p1, &p2);
  Relation& p1p2 = *static_cast<Relation*>(network.AddObservation(std::move(relation), 0));

  // The engine itself on the same rows.
  const std::vector<Figures> rows = EngineFigures(network, block);
  // Rows 0 and 1 are S1 and S2, rows 2 to 4 are P1 to P3, and row 5 is the relation.
  ASSERT_EQ(rows.size(), 6u);
  const Figures& relative = rows[5];

  // The bridge on a worker: one object moves and another goes while it runs,
  // inside a snapshot bracket as an import's changes are (a plain edit would
  // abort the run).
  CollectingPlanView view(document);
  GatedServer server;
  ASSERT_EQ(document.CalculateDocument(false), 1);
  // The network may change only once the worker is known to be at the gate; before that the run
  // might not have begun.
  ASSERT_TRUE(ProcessEventsUntil([&] { return server.Waiting(); }));
  document.BeginSnapshot();
  // The expected figures were calculated with P2 at (4, -7, 0.5), so the run must not pick up this
  // new position.
  p2.position.SetXYZ(40, 40, 4);
  // Row 4 then has no object to land on and is not compared; the other rows must still reach their
  // own objects.
  ASSERT_TRUE(network.RemoveObject(&p3));
  document.EndSnapshot(false);
  server.Open();
  ASSERT_TRUE(ProcessEventsUntil([&] { return view.Ended(); }));
  ASSERT_TRUE(view.Applied()) << (host.statusMessages.empty() ? "" : host.statusMessages.back());

  ExpectSameFigures(FiguresOf(s2.ellipses), rows[1]);
  ExpectSameFigures(FiguresOf(p1.ellipses), rows[2]);
  ExpectSameFigures(FiguresOf(p2.ellipses), rows[3]);
  ExpectSameFigures(FiguresOf(p1p2.relativeEllipse), relative);
  // Compared exactly, not with ExpectSameFigures, which would fail if the fixed station's figures
  // are all zero.
  EXPECT_EQ(FiguresOf(s1.ellipses), rows[0]);
  // Taking in the results must leave the position the user-side change gave.
  EXPECT_EQ(p2.position.x, 40.0);
}

// A network large enough for the server to move its records into rows on
// several threads: the ellipses are the engine's own, row for row.
TEST(ServerTest, ALargeNetworksEllipsesAreTheEnginesOwn) {
  FakeAppHost host;
  *CVeskDoc::GetThreadedCalculation() = 1;
  // The text is copied because setenv may invalidate the pointer. Afterwards the pointer only
  // tells a variable that was unset from one that was empty.
  const char* const threadsBefore = std::getenv("VESK_THREADS");
  const std::string kept = threadsBefore ? threadsBefore : "";
  ::setenv("VESK_THREADS", "4", 1);
  CVeskDoc document;
  Network& network = document.GetNetwork();
  std::vector<Station*> stations;
  for (int s = 0; s < 4; ++s) {
    Station& station = AddStation(network, "S" + std::to_string(s), s * 20.0, -15, 1.5);
    for (int component = 0; component < 6; ++component) station.FixStateRef(component) = Location::stateFixed;
    stations.push_back(&station);
  }
  // 804 objects and 1,600 triplets: 5,604 records.
  for (int p = 0; p < 800; ++p) {
    // The points form a grid of 40 columns and 20 rows: P799 lies at x = 58.5, y = 28.5, with
    // height 0.6.
    Point& point = AddPoint(network, "P" + std::to_string(p), (p % 40) * 1.5, (p / 40) * 1.5, 0.5 + (p % 7) * 0.1);
    // Each point is measured from two neighbouring stations, wrapping at the end: P3 from S3 and
    // S0.
    AddTriplet(network, *stations[static_cast<std::size_t>(p % 4)], point);
    AddTriplet(network, *stations[static_cast<std::size_t>((p + 1) % 4)], point);
  }
  const std::vector<Figures> rows = EngineFigures(network, *document.GetPlayGround());
  ASSERT_EQ(rows.size(), 804u);

  SetCalculationFactory([] { return std::make_unique<VornAXCalcul>(); });
  CollectingPlanView view(document);
  ASSERT_EQ(document.CalculateDocument(false), 1);
  ASSERT_TRUE(ProcessEventsUntil([&] { return view.Ended(); }));
  // Cleared before the next assertion, whose failure would leave the test at once with the factory
  // still set.
  SetCalculationFactory({});
  ASSERT_TRUE(view.Applied()) << (host.statusMessages.empty() ? "" : host.statusMessages.back());
  // One counter runs through both loops, as the engine's rows hold the stations first and the
  // points after them.
  std::size_t row = 0;
  for (const VeskItem* station : network.GetStations())
    EXPECT_EQ(FiguresOf(static_cast<const Object*>(station)->ellipses), rows[row++]);
  for (const VeskItem* point : network.GetPoints()) {
    SCOPED_TRACE(point->GetShortName());
    ExpectSameFigures(FiguresOf(static_cast<const Object*>(point)->ellipses), rows[row++]);
  }

  // Puts the variable back as it was, so that later tests in this process do not inherit the four
  // threads.
  if (threadsBefore)
    ::setenv("VESK_THREADS", kept.c_str(), 1);
  else
    ::unsetenv("VESK_THREADS");
}

}  // namespace
}  // namespace vesk::test
