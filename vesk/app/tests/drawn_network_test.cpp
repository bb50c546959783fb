// A network a surveyor draws by hand in the plan view of the real main
// window, calculated through the adjustment server on a worker: what it
// calculates, what it exports and what a new station looks like.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/MainFrame.h"
#include "vesk/calc/CalculationDetails.h"
#include "vesk/model/calculation/ErrorEllipses.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/SheetLaunchers.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/properties/CoordTabbedSheet.h"
#include "vesk/ui/properties/ObjectPage.h"
#include "vesk/ui/properties/ObjectPropSheet.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;

constexpr double gonPerRadian = 200.0 / std::numbers::pi;

// One observation of the drawn network: the Insert command and its ends.
struct Drawn {
  unsigned command;
  const char* from;
  const char* to;
};

// Two stations and three points, all at the default height, joined by each
// kind of observation the plan view draws.
const Drawn drawnObservations[] = {
    {newDirection, "Station1", "Point1"},      {newDirection, "Station1", "Point2"},
    {newTriplet, "Station1", "Point3"},        {newDirection, "Station2", "Point2"},
    {newDirection, "Station2", "Point3"},      {newTriplet, "Station2", "Point1"},
    {newDistance, "Station1", "Station2"},     {newHeightDifference, "Point1", "Point2"}};

// A triplet from each station to each point: with the stations' tilts free
// too, the calculation's datum is fixed by the tilts as well as the rest.
const Drawn tripletsToEveryPoint[] = {
    {newTriplet, "Station1", "Point1"}, {newTriplet, "Station1", "Point2"},
    {newTriplet, "Station1", "Point3"}, {newTriplet, "Station2", "Point1"},
    {newTriplet, "Station2", "Point2"}, {newTriplet, "Station2", "Point3"}};

class DrawnNetworkTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    app = StartWithTheServer({"-n"});
    ASSERT_TRUE(app);
    Main().resize(1024, 768);
    Main().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Main()));
  }
  void TearDown() override {
    QuitWithTheServer(app);
    AppTest::TearDown();
  }

  CMainFrame& Main() { return *app->GetMainFrame(); }
  CChildFrame& Frame() { return *Main().ActiveFrame(); }
  CVeskDoc& Doc() { return Frame().Document(); }
  const Network& Net() { return Doc().GetNetwork(); }
  CVeskView& View() {
    for (AppView* view : Frame().Views())
      if (auto* plan = dynamic_cast<CVeskView*>(view)) return *plan;
    throw std::logic_error("no plan view");
  }
  QAction* Menu(const QString& title, unsigned id) {
    QAction* action = MenuCommand(Main(), title, id);
    EXPECT_TRUE(action && action->isEnabled()) << title.toStdString() << " " << id;
    return action;
  }
  // The plan view's client pixel of the world point (x, y).
  QPoint At(double x, double y) {
    const CurrentDocumentScope current(&Doc());
    const DevicePoint client = View().ToClient(Doc().GetPlayGround()->ToDevice(x, y, 0));
    return {client.x, client.y};
  }
  QPoint At(const VeskItem& item) { return At(item.position.x, item.position.y); }
  Object& Named(const std::string& name) {
    auto* object = static_cast<Object*>(Net().FindByName("", name, 0));
    if (!object) throw std::logic_error("no object " + name);
    return *object;
  }
  void Click(QPoint client) { QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, client); }

  // The document's window over the main window, the boundary in sight.
  void ShowTheBoundary() {
    Frame().showMaximized();
    QApplication::processEvents();
    Menu("&Insert", zoomTotal)->trigger();
    QApplication::processEvents();
  }
  // Insert > Station or Point, a click at (x, y).
  void Place(unsigned command, double x, double y) {
    const std::size_t before = Net().GetAllObjects().size();
    Menu("&Insert", command)->trigger();
    Click(At(x, y));
    ASSERT_EQ(Net().GetAllObjects().size(), before + 1);
  }
  // Insert > the observation, a click on each end.
  void Join(const Drawn& drawn) {
    const std::size_t before = Net().GetAllObservations().size();
    Menu("&Insert", drawn.command)->trigger();
    Click(At(Named(drawn.from)));
    Click(At(Named(drawn.to)));
    ASSERT_EQ(Net().GetAllObservations().size(), before + 1) << drawn.from << " " << drawn.to;
  }
  // The station's sheet, as a double click opens it: Fix for Xrot and Yrot,
  // then OK.
  void Level(const std::string& station) {
    bool acted = false;
    QTimer::singleShot(0, [&] {
      auto* sheet = dynamic_cast<ObjectPropSheet*>(QApplication::activeModalWidget());
      ASSERT_NE(sheet, nullptr);
      acted = true;
      CoordTabbedPage& coordinates = *sheet->Page()->Coordinates()->Page();
      for (const int tilt : {3, 4})
        QTest::mouseClick(coordinates.StateRadio(tilt, Location::stateFixed), Qt::LeftButton);
      QTest::mouseClick(sheet->OkButton(), Qt::LeftButton);
    });
    const CurrentDocumentScope current(&Doc());
    OpenItemProperties(Named(station));
    EXPECT_TRUE(acted);
  }
  // Two stations, levelled unless told otherwise, sighting three points, as a
  // surveyor lays them out: a free network, its datum completed by the
  // calculation.
  void DrawTheNetwork(std::span<const Drawn> observations = drawnObservations, bool level = true) {
    ShowTheBoundary();
    Place(newStation, 100, 100);
    Place(newStation, 400, 100);
    Place(newPoint, 150, 400);
    Place(newPoint, 350, 400);
    Place(newPoint, 250, 250);
    if (level)
      for (const char* station : {"Station1", "Station2"}) Level(station);
    for (const Drawn& drawn : observations) Join(drawn);
  }
  template <class Kind>
  Kind& Find() {
    for (AppView* view : Frame().Views())
      if (auto* found = dynamic_cast<Kind*>(view)) return *found;
    throw std::logic_error("no such view");
  }
  // A click on the tree's node of the text, as the user chooses what the
  // list shows.
  void ClickTree(const QString& text) {
    auto& tree = Find<CVeskTreeView>();
    const QList<QTreeWidgetItem*> nodes = tree.findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_FALSE(nodes.isEmpty()) << text.toStdString();
    tree.scrollToItem(nodes.front());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(nodes.front()).center());
  }
  std::string Cell(int row, int column) {
    return Find<CVeskListView>().model()->index(row, column).data().toString().toStdString();
  }
  // Insert > Calculate (switched on, or off and on again), then events until
  // the results reached the views.
  void Calculate() {
    CalculationWatch watch(Doc());
    const std::uint64_t reports = CurrentCalculationDetails().reportCount;
    Menu("&Insert", calculate)->trigger();
    if (GetParameterBlock(&Doc())->autoCalculate == 0) Menu("&Insert", calculate)->trigger();
    ASSERT_TRUE(ProcessEventsUntil([&] {
      const CalculationDetails details = CurrentCalculationDetails();
      return details.reportCount > reports && !Doc().IsCalculating() &&
             (!details.report.succeeded || watch.calculated > 0);
    }));
    QApplication::processEvents();
    ASSERT_TRUE(CurrentCalculationDetails().report.succeeded) << CurrentCalculationDetails().report.summary;
  }
  // File > Import > Vorn File of the file into a new document.
  void ImportIntoANewDocument(const std::string& path) {
    Menu("&File", fileNew)->trigger();
    ui.expectFileDialog(path);
    ImportAllWhenTheDialogShows();
    Menu("&File", importVornFile)->trigger();
  }
  std::map<std::string, ErrorEllipses> Ellipses() {
    std::map<std::string, ErrorEllipses> ellipses;
    for (const VeskItem* item : Net().GetAllObjects())
      ellipses[item->GetName(0)] = static_cast<const Object*>(item)->ellipses;
    return ellipses;
  }

  std::unique_ptr<CVeskApp> app;
};

// The values of an observation between two objects, computed here from their
// coordinates for a station that stands level and unturned: its distance,
// its horizontal angle clockwise from X, its zenith angle (gon) and its
// height difference.
struct Expected {
  double distance, horizontal, zenith, height;
};
Expected ExpectedValues(const Object& from, const Object& to) {
  const double dx = to.position.x - from.position.x, dy = to.position.y - from.position.y;
  const double dz = to.position.z - from.position.z;
  const double h = std::atan2(dy, dx) * gonPerRadian;
  return {std::sqrt(dx * dx + dy * dy + dz * dz), h > 0.0 ? 400.0 - h : -h,
          100.0 - std::atan2(dz, std::hypot(dx, dy)) * gonPerRadian, dz};
}

// The drawn network as an engine input file written apart from the program:
// its objects where they were drawn, free but for the tilts of levelled
// stations, and its readings as computed here, with the document's default
// standard deviations.
std::string InputFileOf(const Network& network, const ParameterBlock& block,
                        std::span<const Drawn> observations = drawnObservations,
                        bool levelled = true) {
  std::ostringstream stations, points, distances, directions, heights;
  for (std::ostringstream* out : {&stations, &points, &distances, &directions, &heights})
    out->precision(17);
  for (const VeskItem* item : network.GetAllObjects()) {
    std::ostringstream& out = item->IsStation() ? stations : points;
    out << item->GetName(0) << " " << item->position.x << " " << item->position.y << " "
        << item->position.z << (!item->IsStation() ? "" : levelled ? " 0f 0f 0" : " 0 0 0")
        << "\n\n";
  }
  for (const Drawn& drawn : observations) {
    const auto& from = *static_cast<const Object*>(network.FindByName("", drawn.from, 0));
    const auto& to = *static_cast<const Object*>(network.FindByName("", drawn.to, 0));
    const Expected e = ExpectedValues(from, to);
    const std::string ends = std::string(drawn.from) + " " + drawn.to + " ";
    if (drawn.command == newDistance || drawn.command == newTriplet)
      distances << ends << e.distance << " " << block.stdDevDistance.value << "\n";
    if (drawn.command == newDirection || drawn.command == newTriplet)
      directions << ends << e.horizontal << " " << e.zenith << " " << block.stdDevHorzAngle.value << " "
                 << block.stdDevVertAngle.value << "\n";
    if (drawn.command == newHeightDifference) heights << ends << e.height << " " << block.stdDevHeightDiff.value << "\n";
  }
  return "TOVR   V O R N   -   NETWORK\n\n  PROJECT = \n     TASK = \n     DATE = \n\n"
         "Theodolite Stations\n" + stations.str() + "END\n\nObject Points\n" + points.str() +
         "END\n\nDistances\n" + distances.str() + "END\n\nObservations\n" + directions.str() +
         "END\n\nHeight differences\n" + heights.str() + "END\n";
}

// The lines of the network's text in order, so that two networks that hold
// the same in another order compare equal.
std::vector<std::string> SortedLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

void ExpectSameEllipses(const ErrorEllipses& expected, const ErrorEllipses& actual, double relative) {
  const double* expectedFigures[] = {expected.major, expected.minor, expected.phi, expected.sx};
  const double* actualFigures[] = {actual.major, actual.minor, actual.phi, actual.sx};
  for (int quantity = 0; quantity < 4; ++quantity)
    for (int plane = 0; plane < 3; ++plane) {
      const double e = expectedFigures[quantity][plane];
      EXPECT_NEAR(actualFigures[quantity][plane], e, relative * std::abs(e) + 1e-15)
          << "quantity " << quantity << " plane " << plane;
    }
}

// Every object's ellipses in `actual` as in `expected`, by name.
void ExpectSameEllipses(const std::map<std::string, ErrorEllipses>& expected,
                        const std::map<std::string, ErrorEllipses>& actual, double relative) {
  for (const auto& [name, ellipses] : actual) {
    SCOPED_TRACE(name);
    ExpectSameEllipses(expected.at(name), ellipses, relative);
  }
}

TEST_F(DrawnNetworkTest, ADrawnNetworkHoldsTheValuesItShowsAndCalculatesAsTheSameNetworkImported) {
  DrawTheNetwork();
  // Every reading holds what its ends give, as the list and the sheet show.
  for (const VeskItem* item : Net().GetAllObservations()) {
    const auto& observation = static_cast<const Observation&>(*item);
    const Expected e = ExpectedValues(static_cast<const Object&>(*observation.from),
                                      static_cast<const Object&>(*observation.to));
    SCOPED_TRACE(observation.GetDisplayName(0));
    const std::pair<int, double> values[] = {{Measurement::kindDistance, e.distance},
                                             {Measurement::kindHorizontalAngle, e.horizontal},
                                             {Measurement::kindVerticalAngle, e.zenith},
                                             {Measurement::kindHeightDifference, e.height}};
    for (const auto& [kind, value] : values) {
      if (const Measurement* component = observation.GetComponent(kind)) {
        EXPECT_NEAR(component->GetValue(), value, 1e-9) << Measurement::KindName(kind);
      }
    }
  }
  ASSERT_EQ(Net().GetTriplets().size(), 2u);
  ASSERT_EQ(Net().GetHeightDifferences().size(), 1u);

  Calculate();
  const std::map<std::string, ErrorEllipses> drawn = Ellipses();
  EXPECT_GT(drawn.at("Point3").major[0], 0.0);

  const std::string path = File("drawn.inp");
  std::ofstream(path) << InputFileOf(Net(), *GetParameterBlock(&Doc()));
  ImportIntoANewDocument(path);
  ASSERT_EQ(Net().GetAllObjects().size(), 5u);
  ASSERT_EQ(Net().GetTriplets().size(), 2u);
  Calculate();
  ExpectSameEllipses(Ellipses(), drawn, 1e-9);
}

// Nothing fixed, nothing levelled: every coordinate and rotation left Unk, as
// new objects stand, and all of them at one height.
TEST_F(DrawnNetworkTest, ANetworkWithFreeTiltsCalculatesAsTheSameNetworkImported) {
  DrawTheNetwork(tripletsToEveryPoint, false);
  Calculate();
  const std::map<std::string, ErrorEllipses> drawn = Ellipses();
  for (const auto& [name, ellipses] : drawn) {
    SCOPED_TRACE(name);
    EXPECT_GT(ellipses.minor[0], 0.0);
    EXPECT_GT(ellipses.sx[2], 0.0);
  }

  const std::string path = File("free tilts.inp");
  std::ofstream(path) << InputFileOf(Net(), *GetParameterBlock(&Doc()), tripletsToEveryPoint, false);
  ImportIntoANewDocument(path);
  ASSERT_EQ(Net().GetTriplets().size(), 6u);
  Calculate();
  ExpectSameEllipses(Ellipses(), drawn, 1e-9);
}

TEST_F(DrawnNetworkTest, TheExportOfADrawnNetworkReadsBackAsThatNetwork) {
  DrawTheNetwork();
  const std::string drawn = NetworkText(Net());
  const std::string exported = File("exported.inp");
  ui.expectFileDialog(exported);
  CloseTheDialogWhenItShows();
  Menu("&File", exportInpFile)->trigger();

  ImportIntoANewDocument(exported);
  EXPECT_EQ(SortedLines(NetworkText(Net())), SortedLines(drawn));
}

TEST_F(DrawnNetworkTest, AUnitChangeWithCalculationOnLeavesTheEllipsesAndReadingsTrue) {
  DrawTheNetwork();
  Calculate();
  const std::map<std::string, ErrorEllipses> metres = Ellipses();
  const auto* measured = static_cast<const Observation*>(Net().GetDistances().front());
  const double distance = measured->ComputeDistance();
  ASSERT_GT(metres.at("Point1").major[0], 0.0);

  // View > Properties > Display > mm > OK.
  constexpr int millimetres = 1;
  ClickUnitThen(Main(), millimetres, Ok);
  ASSERT_EQ(GetParameterBlock(&Doc())->lengthUnit, millimetres);
  std::map<std::string, ErrorEllipses> converted = Ellipses();
  for (auto& [name, ellipses] : metres) {
    SCOPED_TRACE(name);
    ErrorEllipses expected = ellipses;
    expected.ScaleLengths(1000.0);
    ExpectSameEllipses(expected, converted.at(name), 1e-15);
  }
  EXPECT_NEAR(measured->GetComponent(Measurement::kindDistance)->GetValue(), 1000.0 * distance, 1e-9);

  // A new calculation in millimetres finds what the conversion gave.
  Calculate();
  const std::map<std::string, ErrorEllipses> recalculated = Ellipses();
  for (const auto& [name, ellipses] : converted) {
    SCOPED_TRACE(name);
    ExpectSameEllipses(ellipses, recalculated.at(name), 1e-9);
  }
}

TEST_F(DrawnNetworkTest, ANewStationStandsLevelAndTheListCallsItLevelOnceItsTiltsAreFixedAtThat) {
  ShowTheBoundary();
  Place(newStation, 100, 100);
  Place(newPoint, 300, 100);
  ClickTree("Station");
  ASSERT_EQ(Find<CVeskListView>().model()->rowCount(), 1);
  // Columns: name, level, then X, Y, Z, Xrot, Yrot, Zrot each with its state.
  for (const int rotation : {8, 10, 12}) {
    EXPECT_EQ(Cell(0, rotation), "0.000") << rotation;
    EXPECT_EQ(Cell(0, rotation + 1), "Unk") << rotation;
  }
  EXPECT_EQ(Cell(0, 1), "");

  // A sight to a point at its own height is level, along X at 0 gon.
  Join({newTriplet, "Station1", "Point1"});
  const auto& triplet = *static_cast<const Observation*>(Net().GetTriplets().front());
  EXPECT_NEAR(triplet.GetComponent(Measurement::kindHorizontalAngle)->GetValue(), 0.0, 1e-12);
  EXPECT_NEAR(triplet.GetComponent(Measurement::kindVerticalAngle)->GetValue(), 100.0, 1e-12);

  Level("Station1");
  ClickTree("Station");
  EXPECT_EQ(Cell(0, 9), "Fix");
  EXPECT_EQ(Cell(0, 11), "Fix");
  EXPECT_EQ(Cell(0, 1), "level");
}

}  // namespace
}  // namespace vesk::test
