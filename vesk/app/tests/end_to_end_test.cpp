// Paths a user takes through the running program, on the bundled example,
// with the real adjustment server on a worker.

#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numbers>
#include <regex>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "feedback/Feedback.h"
#include "project/project.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/ActionStack.h"
#include "vesk/model/CalculationRun.h"
#include "vesk/model/DocumentScopes.h"
#include "vesk/model/GlobalAccessors.h"
#include "vesk/model/Network.h"
#include "vesk/model/ObservationClasses.h"
#include "vesk/model/ParameterBlock.h"
#include "vesk/model/Point.h"
#include "vesk/model/Station.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/PrintDialogs.h"
#include "vorn/vorn.h"

// The X platform's accessibility bridge keeps a buffer of D-Bus's to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace vesk::test {
namespace {

using namespace command;

constexpr double radiansPerGon = std::numbers::pi / 200.0;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The twelve figures of an ellipse record: Major, Minor, Phi (gon) of the
// planes 12, 13, 23, then sx1 to sx3.
using Figures = std::array<double, 12>;

Figures FiguresOf(const ErrorEllipses& e) {
  return {e.major[0], e.minor[0], e.phi[0], e.major[1], e.minor[1], e.phi[1],
          e.major[2], e.minor[2], e.phi[2], e.sx[0],    e.sx[1],    e.sx[2]};
}

Figures FiguresOfRow(const result& run, int row) {
  const auto gon = [](double radians) { return radians / radiansPerGon; };
  return {run.Major12[row], run.Minor12[row], gon(run.Phi12[row]),
          run.Major13[row], run.Minor13[row], gon(run.Phi13[row]),
          run.Major23[row], run.Minor23[row], gon(run.Phi23[row]),
          run.sx1[row],     run.sx2[row],     run.sx3[row]};
}

void Name(char* field, std::size_t size, const std::string& name) {
  ASSERT_LT(name.size(), size);
  std::strcpy(field, name.c_str());
}

int StatusCode(int state) { return state == Location::stateFixed ? 4 : 1; }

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

void FillMeasurementRow(edit_mes& row, const Observation& observation, int kind, int sel,
                        const ParameterBlock& block) {
  row.sel = sel;
  Name(row.source, sizeof row.source, observation.from->GetShortName());
  Name(row.target, sizeof row.target, observation.to->GetShortName());
  const Measurement& component = *observation.GetComponent(kind);
  row.real = component.GetValue();
  row.std = component.GetStdDevModel(block).Evaluate(&observation);
}

// The engine's own error propagation of the network, its rows written
// straight from the model: the figures of the stations, then the points.
std::vector<Figures> EngineErrorPropagation(const Network& network, const ParameterBlock& block) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("vesk-e2e-engine-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  Feedback feedback;
  project run(&feedback, (folder / "direct").string().c_str());
  run.istat = -2;
  run.dim = 3;
  const ItemList& triplets = network.GetTriplets();
  const ItemList& directions = network.GetDirections();
  const int stations = static_cast<int>(network.GetStations().size());
  const int points = static_cast<int>(network.GetPoints().size());
  const int distances = static_cast<int>(triplets.size());
  const int angles = static_cast<int>(triplets.size() + directions.size());
  EXPECT_EQ(run.projectalloc(stations, points, distances, 0, angles, angles, 0, 0, 0, 0), 0);
  for (int i = 0; i < stations; ++i) {
    auto& station = *static_cast<Station*>(network.GetStations()[i]);
    edit_sta& row = run.edit_sta[i];
    FillObjectRow(row, station);
    row.X1rot = station.rotation.x * radiansPerGon;
    row.X2rot = station.rotation.y * radiansPerGon;
    row.X3rot = station.rotation.z * radiansPerGon;
    row.d1rot = StatusCode(station.FixStateRef(3));
    row.d2rot = StatusCode(station.FixStateRef(4));
    row.d3rot = StatusCode(station.FixStateRef(5));
  }
  for (int i = 0; i < points; ++i) FillObjectRow(run.edit_tar[i], *static_cast<Point*>(network.GetPoints()[i]));
  int angle = 0;
  for (const ItemList* list : {&triplets, &directions})
    for (const VeskItem* item : *list) {
      const auto& observation = static_cast<const Observation&>(*item);
      FillMeasurementRow(run.edit_dir1[angle], observation, Measurement::kindHorizontalAngle,
                         obs_horizontal_direction, block);
      FillMeasurementRow(run.edit_dir2[angle], observation, Measurement::kindVerticalAngle,
                         obs_zenith_angle, block);
      if (list == &triplets)
        FillMeasurementRow(run.edit_dist[angle], observation, Measurement::kindDistance, obs_distance, block);
      ++angle;
    }
  {
    vorn engine(&run);
    EXPECT_EQ(engine.vornstart(), 0);
    EXPECT_EQ(engine.vornL2(), 0);
    EXPECT_EQ(engine.backtoproject(), 0);
  }
  std::vector<Figures> figures;
  if (run.runresults)
    for (int row = 0; row < stations + points; ++row) figures.push_back(FiguresOfRow(*run.runresults, row));
  std::filesystem::remove_all(folder);
  return figures;
}

// Prints into a PDF file without asking; previews nothing.
class PdfPrintDialogs : public PrintDialogs {
public:
  explicit PdfPrintDialogs(std::string file) : file_(std::move(file)) {}
  bool ChoosePrinter(QPrinter& printer, QWidget*) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file_));
    return true;
  }
  void ShowPreview(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) override {}

private:
  std::string file_;
};

class EndToEndTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    *CVeskDoc::GetThreadedCalculation() = 1;
    app = std::make_unique<CVeskApp>(StartupOptions{
        .initializeComLayer = {}, .installUiService = false, .installCalculation = true});
    ASSERT_TRUE(app->InitInstance({"-n"}));
    app->GetMainFrame()->resize(1024, 768);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app->GetMainFrame()));
  }
  void TearDown() override {
    StopAllCalculationThreads();
    if (app) {
      app->GetDocTemplate().CloseAllDocuments();
      Quit(app);
    }
    AppTest::TearDown();
  }

  bool Run(unsigned id) { return app->GetMainFrame()->Router().Execute(id); }
  CChildFrame& Frame() { return *app->GetMainFrame()->ActiveFrame(); }
  CVeskDoc& Doc() { return Frame().Document(); }
  CVeskView& View() { return *dynamic_cast<CVeskView*>(Frame().ActiveView()); }
  Object& Named(const std::string& name) {
    return *static_cast<Object*>(Doc().GetNetwork().FindByName("", name, 0));
  }
  QPoint At(const VeskItem& item) {
    const CurrentDocumentScope current(&Doc());
    const DevicePoint client = View().ToClient(item.position.ToDevice(View().GetPlane(), 0));
    return {client.x, client.y};
  }

  // File > Import > Vorn File on the file, everything imported.
  void Import(const std::string& path) {
    ui.expectFileDialog(path);
    ImportAllWhenTheDialogShows();
    ASSERT_TRUE(Run(importVornFile));
  }
  // Waits until a calculation's results reached the views and no other runs.
  void WaitForResults(CalculationWatch& watch) {
    ASSERT_TRUE(ProcessEventsUntil([&] { return watch.calculated > 0 && !Doc().IsCalculating(); }));
    QApplication::processEvents();
  }
  // The example imported into the new document, its window maximised with
  // the plan view alone, zoomed to the whole network, and calculated.
  void ImportAndCalculateTheExample() {
    Import(VESK_EXAMPLE_INPUT);
    Frame().showMaximized();
    ASSERT_TRUE(Run(layoutMinimizedBoth));
    // A tracker's error of 0.05 mm is drawn 1 cm long.
    GetParameterBlock(&Doc())->ellipseScale = 200000.0;
    QApplication::processEvents();
    ASSERT_TRUE(Run(zoomTotal));
    CalculationWatch watch(Doc());
    ASSERT_TRUE(Run(calculate));
    WaitForResults(watch);
  }

  std::unique_ptr<CVeskApp> app;
};

TEST_F(EndToEndTest, TheImportedExampleIsCalculatedAsTheEngineDoesAndItsEllipsesAreDrawn) {
  ImportAndCalculateTheExample();
  const Network& network = Doc().GetNetwork();
  ASSERT_EQ(network.GetStations().size(), 3u);
  ASSERT_EQ(network.GetPoints().size(), 8u);
  EXPECT_EQ(network.GetTriplets().size(), 16u);
  EXPECT_EQ(network.GetDirections().size(), 8u);

  const std::vector<Figures> engine = EngineErrorPropagation(network, *GetParameterBlock(&Doc()));
  ASSERT_EQ(engine.size(), 11u);
  std::vector<const Object*> objects;
  for (const ItemList* list : {&network.GetStations(), &network.GetPoints()})
    for (const VeskItem* item : *list) objects.push_back(static_cast<const Object*>(item));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(objects[i]->GetName(0));
    const Figures app = FiguresOf(objects[i]->ellipses);
    for (std::size_t k = 0; k < app.size(); ++k)
      EXPECT_NEAR(app[k], engine[i][k], 1e-9 * std::abs(engine[i][k])) << "figure " << k;
  }
  EXPECT_EQ(FiguresOf(Named("P01").ellipses), Figures{}) << "a control point has no ellipse";
  EXPECT_GT(Named("THEO").ellipses.major[0], 1e-5);

  // The ellipses are what the picture gains when they are shown.
  const QImage shown = View().Picture();
  ASSERT_TRUE(Run(showEllipses));
  const QImage hidden = View().Picture();
  ASSERT_TRUE(Run(showEllipses));
  const auto differing = [&](QPoint centre, int half) {
    int count = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
      for (int x = centre.x() - half; x <= centre.x() + half; ++x)
        if (shown.valid(x, y) && shown.pixel(x, y) != hidden.pixel(x, y)) ++count;
    return count;
  };
  for (const Object* object : objects) {
    SCOPED_TRACE(object->GetName(0));
    if (object->ellipses.major[0] == 0.0)
      EXPECT_EQ(differing(At(*object), 3), 0);
    else
      EXPECT_GT(differing(At(*object), 30), 40);
  }
}

TEST_F(EndToEndTest, APointMovedByDragComesBackWithUndoAndMovesAgainWithRedo) {
  ImportAndCalculateTheExample();
  Object& point = Named("P05");
  const Location before = point.position;
  const QPoint from = At(point);
  const QPoint to = from + QPoint(40, -30);
  QWidget* viewport = View().viewport();
  // The drag's events come from the test, as the window system would send them.
  View().SetDragRunner([&](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
    QDragEnterEvent enter(to, allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(to, allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(to), allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  });
  CalculationWatch watch(Doc());
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, (from + to) / 2);
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  EXPECT_NEAR(At(point).x(), to.x(), 2);
  EXPECT_NEAR(At(point).y(), to.y(), 2);
  EXPECT_EQ(point.position.z, before.z);
  // Calculation is on: the moved network is calculated again.
  WaitForResults(watch);
  const Location moved = point.position;

  ASSERT_TRUE(Run(editUndo));
  Object& undone = Named("P05");
  EXPECT_EQ(undone.position.x, before.x);
  EXPECT_EQ(undone.position.y, before.y);
  ASSERT_TRUE(Run(editRedo));
  Object& redone = Named("P05");
  EXPECT_EQ(redone.position.x, moved.x);
  EXPECT_EQ(redone.position.y, moved.y);
  StopAllCalculationThreads();
}

TEST_F(EndToEndTest, ASavedDocumentReopensWithTheSameObjectsAndEllipsesAndSavesToTheSameBytes) {
  ImportAndCalculateTheExample();
  const std::string saved = NetworkText(Doc().GetNetwork());
  const std::string first = File("example.vsk");
  ui.expectFileDialog(first);
  ASSERT_TRUE(Run(fileSaveAs));
  EXPECT_FALSE(Doc().IsModified());
  ASSERT_TRUE(Run(fileClose));
  ASSERT_TRUE(ProcessEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return app->GetDocTemplate().Documents().empty();
  }));

  ui.expectFileDialog(first);
  ASSERT_TRUE(Run(fileOpen));
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 1u);
  EXPECT_EQ(NetworkText(Doc().GetNetwork()), saved);
  const std::string second = File("again.vsk");
  ui.expectFileDialog(second);
  ASSERT_TRUE(Run(fileSaveAs));
  const std::string bytes = ReadWhole(first);
  EXPECT_GT(bytes.size(), 1000u);
  EXPECT_EQ(ReadWhole(second), bytes);
}

TEST_F(EndToEndTest, AnExportedInputFileImportsIntoANewDocumentAsTheSameNetwork) {
  Import(VESK_EXAMPLE_INPUT);
  const std::string exported = File("exported.inp");
  ui.expectFileDialog(exported);
  CloseTheDialogWhenItShows();
  ASSERT_TRUE(Run(exportInpFile));
  const std::string network = NetworkText(Doc().GetNetwork());

  ASSERT_TRUE(Run(fileNew));
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 2u);
  ASSERT_NE(&Doc(), app->GetDocTemplate().Documents()[0]);
  Import(exported);
  EXPECT_EQ(NetworkText(Doc().GetNetwork()), network);
  EXPECT_EQ(Doc().GetNetwork().GetAllObjects().size(), 11u);
}

TEST_F(EndToEndTest, ThePlanViewPrintsOnOnePdfPageThatShowsTheNetwork) {
  ImportAndCalculateTheExample();
  const std::string pdf = File("plan.pdf");
  PdfPrintDialogs dialogs(pdf);
  const PrintDialogsScope scope(dialogs);
  ASSERT_TRUE(Run(print));
  const std::string bytes = ReadWhole(pdf);
  ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 1);

  // The page the printer got, at 50 dots per inch: the network darkens it
  // where an empty document's page stays white.
  const auto printed = [this] {
    QImage image(413, 584, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_TRUE(Run(print));
    QPainter painter(&image);
    View().PrintPage(painter, 50.0, 50.0);
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return dark;
  };
  const int withNetwork = printed();
  ASSERT_TRUE(Run(fileNew));
  EXPECT_GT(withNetwork, printed() + 2000);
}

}  // namespace
}  // namespace vesk::test
