// Paths a user takes through the running program, on the bundled example,
// with the real adjustment server on a worker.

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPrinter>
#include <QTest>

#include "AppTesting.h"
#include "EndToEnd.h"
#include "stages/network_rows.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Object.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"
#include "vesk/views/PrintDialogs.h"

// The X platform's accessibility bridge keeps a buffer of D-Bus's to the end.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace vesk::test {
namespace {

using namespace command;

// Packs the figures plane by plane as major, minor and phi for planes 0, 1 and 2, then the three
// sx values. The order has to stay that of the engine's figures, because the tests compare the two
// index by index.
vesk_bench::EllipseFigures FiguresOf(const ErrorEllipses& e) {
  return {e.major[0], e.minor[0], e.phi[0], e.major[1], e.minor[1], e.phi[1],
          e.major[2], e.minor[2], e.phi[2], e.sx[0],    e.sx[1],    e.sx[2]};
}

// Prints into a PDF file without asking; previews nothing.
class PdfPrintDialogs : public PrintDialogs {
public:
  explicit PdfPrintDialogs(std::string file) : file_(std::move(file)) {}
  // Sends the output to the file given at construction and returns true, as if the user had chosen
  // a printer and confirmed.
  bool ChoosePrinter(QPrinter& printer, QWidget*) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(file_));
    return true;
  }
  void ShowPreview(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) override {}

private:
  std::string file_;
};

// Starts a program of its own for each test, with the real calculation installed and the scripted
// ui answering dialogs. Commands go through the router by id; helpers look up frame, document and
// view on each call, so they follow whichever document is active.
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
    // Workers are stopped before the documents they calculate for are closed. The check for null
    // covers a start that ended before the program was created, since TearDown runs even after a
    // failed SetUp.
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
  // Holds only while the plan view is the active view; with another view active the cast gives
  // null.
  CVeskView& View() { return *dynamic_cast<CVeskView*>(Frame().ActiveView()); }
  // The name has to exist in the active document, as a missing one is not checked here.
  Object& Named(const std::string& name) {
    return *static_cast<Object*>(Doc().GetNetwork().FindByName("", name, 0));
  }
  // Projects the item onto the view's plane and converts to client pixels, with the document made
  // current for the duration of the conversion.
  QPoint At(const VeskItem& item) {
    const CurrentDocumentScope current(&Doc());
    const DevicePoint client = View().ToClient(item.position.ToDevice(View().GetPlane(), 0));
    return {client.x, client.y};
  }

  // File > Import > Vorn File on the file, everything imported.
  void Import(const std::string& path) {
    // Both answers are arranged before the command runs, because the dialogs open while it is
    // being executed.
    ui.expectFileDialog(path);
    ImportAllWhenTheDialogShows();
    ASSERT_TRUE(Run(importVornFile));
  }
  // Waits until a calculation's results reached the views and no other runs.
  void WaitForResults(CalculationWatch& watch) {
    // The watch has to be made before the calculation is started, or its results could arrive
    // uncounted. Waiting for IsCalculating to end as well keeps a second run from changing the
    // figures while a test reads them.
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
    // Zooming comes after the pending events, so that it fits the network to the maximised window
    // and not to its earlier size.
    ASSERT_TRUE(Run(zoomTotal));
    CalculationWatch watch(Doc());
    // Leaves calculation switched on, so later changes to the network start a new calculation by
    // themselves; the drag test relies on this.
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

  const std::vector<vesk_bench::EllipseFigures> engine =
      vesk_bench::EngineErrorPropagation(network, *GetParameterBlock(&Doc())).figures;
  ASSERT_EQ(engine.size(), 11u);
  std::vector<const Object*> objects;
  // Stations first, then points, 3 + 8 = 11 objects: objects[i] must be the one that row i of the
  // engine's figures describes.
  for (const ItemList* list : {&network.GetStations(), &network.GetPoints()})
    for (const VeskItem* item : *list) objects.push_back(static_cast<const Object*>(item));
  for (std::size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE(objects[i]->GetName(0));
    const vesk_bench::EllipseFigures app = FiguresOf(objects[i]->ellipses);
    // The tolerance is relative, so where the engine gives 0 the program must give exactly 0.
    for (std::size_t k = 0; k < app.size(); ++k)
      EXPECT_NEAR(app[k], engine[i][k], 1e-9 * std::abs(engine[i][k])) << "figure " << k;
  }
  EXPECT_EQ(FiguresOf(Named("P01").ellipses), vesk_bench::EllipseFigures{})
      << "a control point has no ellipse";
  // Shows that real figures were compared, as two sets of zeros would also agree.
  EXPECT_GT(Named("THEO").ellipses.major[0], 1e-5);

  // The ellipses are what the picture gains when they are shown.
  const QImage shown = View().Picture();
  // The command toggles the ellipses. Nothing else changes between the two pictures, so a
  // differing pixel belongs to an ellipse; the second call below shows them again.
  ASSERT_TRUE(Run(showEllipses));
  const QImage hidden = View().Picture();
  ASSERT_TRUE(Run(showEllipses));
  // Counts differing pixels in a square of 2 * half + 1 pixels a side: half 3 looks at 49 pixels,
  // half 30 at 3721. Pixels beyond the picture's edge are skipped.
  const auto differing = [&](QPoint centre, int half) {
    int count = 0;
    for (int y = centre.y() - half; y <= centre.y() + half; ++y)
      for (int x = centre.x() - half; x <= centre.x() + half; ++x)
        if (shown.valid(x, y) && shown.pixel(x, y) != hidden.pixel(x, y)) ++count;
    return count;
  };
  for (const Object* object : objects) {
    SCOPED_TRACE(object->GetName(0));
    // An object without an ellipse gets the small square, which leaves less room for a neighbour's
    // ellipse to be counted as its own.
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
  // 40 pixels to the right and 30 up, since client y grows downwards.
  const QPoint to = from + QPoint(40, -30);
  QWidget* viewport = View().viewport();
  // The drag's events come from the test, as the window system would send them.
  View().SetDragRunner([&](std::unique_ptr<QMimeData> data, Qt::DropActions allowed) {
    // Enter, move and drop follow in the order Qt delivers them. The events only point at the
    // data, which the runner's parameter keeps alive until it returns.
    QDragEnterEvent enter(to, allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(to, allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    QDropEvent drop(QPointF(to), allowed, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &drop);
    return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
  });
  // A new watch, made after the first results came in, so that what it counts is the calculation
  // the drop starts.
  CalculationWatch watch(Doc());
  QTest::mousePress(viewport, Qt::LeftButton, {}, from);
  QTest::mouseMove(viewport, (from + to) / 2);
  QTest::mouseMove(viewport, to);
  QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
  // Two pixels of tolerance allow for rounding between pixels and world coordinates.
  EXPECT_NEAR(At(point).x(), to.x(), 2);
  EXPECT_NEAR(At(point).y(), to.y(), 2);
  EXPECT_EQ(point.position.z, before.z);
  // Calculation is on: the moved network is calculated again.
  WaitForResults(watch);
  const Location moved = point.position;

  ASSERT_TRUE(Run(editUndo));
  // Looked up again by name after undo and after redo, so the test does not depend on the earlier
  // reference still naming the object in the network. The coordinates must match exactly: they are
  // to be restored, not computed back.
  Object& undone = Named("P05");
  EXPECT_EQ(undone.position.x, before.x);
  EXPECT_EQ(undone.position.y, before.y);
  ASSERT_TRUE(Run(editRedo));
  Object& redone = Named("P05");
  EXPECT_EQ(redone.position.x, moved.x);
  EXPECT_EQ(redone.position.y, moved.y);
  // Undo and redo also change the network with calculation on, so a worker may still be running;
  // it is stopped while the watch still exists.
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
  // Deferred deletes are sent explicitly because Qt's processEvents leaves out those posted at its
  // own loop level. The document must be gone before the file is opened, so that the text compared
  // below comes from the file.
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
  // Keeps two empty or nearly empty files from passing as equal. The second file has another name,
  // so equal bytes also mean that the name does not enter the content.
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
  // The new document has to be the active one; otherwise the import would go into the network it
  // is compared with.
  ASSERT_NE(&Doc(), app->GetDocTemplate().Documents()[0]);
  Import(exported);
  // The lines are compared unsorted, so the order of the items must survive the export and import
  // too.
  EXPECT_EQ(NetworkText(Doc().GetNetwork()), network);
  EXPECT_EQ(Doc().GetNetwork().GetAllObjects().size(), 11u);
}

TEST_F(EndToEndTest, ThePlanViewPrintsOnOnePdfPageThatShowsTheNetwork) {
  ImportAndCalculateTheExample();
  const std::string pdf = File("plan.pdf");
  PdfPrintDialogs dialogs(pdf);
  // Declared after the dialogs, so the scope ends before the object it refers to is destroyed.
  const PrintDialogsScope scope(dialogs);
  ASSERT_TRUE(Run(print));
  const std::string bytes = ReadWhole(pdf);
  ASSERT_EQ(bytes.rfind("%PDF", 0), 0u);
  // The [^s] keeps the PDF's page tree, of type /Pages, from being counted as a page.
  const std::regex page("/Type\\s*/Page[^s]");
  EXPECT_EQ(std::distance(std::sregex_iterator(bytes.begin(), bytes.end(), page), std::sregex_iterator()), 1);

  // The page the printer got, at 50 dots per inch: the network darkens it
  // where an empty document's page stays white.
  const auto printed = [this] {
    QImage image(413, 584, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Each call prints to the same PDF path again; the bytes checked above were read before that.
    EXPECT_TRUE(Run(print));
    QPainter painter(&image);
    View().PrintPage(painter, 50.0, 50.0);
    // The painter has to finish before the image's pixels are read.
    painter.end();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 160 ? 1 : 0;
    return dark;
  };
  const int withNetwork = printed();
  ASSERT_TRUE(Run(fileNew));
  // Whatever both pages carry cancels out, so more than 2000 of the 413 * 584 = 241192 pixels must
  // be darkened by the network itself.
  EXPECT_GT(withNetwork, printed() + 2000);
}

}  // namespace
}  // namespace vesk::test
