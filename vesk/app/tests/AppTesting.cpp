/*
 * Provides the fixtures and helpers that run the application inside tests, together with the
 * tests' main function. AppTest resets the stored settings and starts or quits the application,
 * with or without the calculation installed. ExampleWindowTest builds on it with a shown window
 * and an imported example, and NewDocumentTest works on the current document of a running
 * application. The helpers read files, toolbar titles and help bubbles for comparison. Derived
 * fixtures call the base SetUp first and the base TearDown last, so the application is gone before
 * the common cleanup.
 */
#include "AppTesting.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QTest>
#include <QToolBar>
#include <QWhatsThis>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "AppMenus.h"
#include "EndToEnd.h"

#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ApplicationProfile.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {

// The profile, the default parameter file and the global block outlive a single test, so each is
// reset here; otherwise one test's settings would show up in the next.
void AppTest::SetUp() {
  ApplicationProfile().clear();
  std::filesystem::remove(DefaultParameterFileName());
  GlobalDefaultParameterBlock() = ParameterBlock();
  ASSERT_TRUE(folder.isValid());
}

void AppTest::TearDown() {
  std::filesystem::remove(DefaultParameterFileName());
  // An answer left over means that a dialog the test prepared for never asked for it.
  EXPECT_EQ(ui.pendingAnswers(), 0u);
}

std::unique_ptr<CVeskApp> AppTest::Start(const std::vector<std::string>& arguments) {
  auto app = std::make_unique<CVeskApp>(
      StartupOptions{.initializeComLayer = {}, .installUiService = false, .installCalculation = false});
  EXPECT_TRUE(app->InitInstance(arguments));
  // Handles the events that starting has queued, so that the test does not begin in the middle of
  // them.
  QApplication::processEvents();
  return app;
}

void AppTest::Quit(std::unique_ptr<CVeskApp>& app) {
  app->GetMainFrame()->close();
  app.reset();
}

// Returns null after recording a failure when the application does not start, so callers must
// check the pointer; QuitWithTheServer accepts null.
std::unique_ptr<CVeskApp> AppTest::StartWithTheServer(const std::vector<std::string>& arguments) {
  *CVeskDoc::GetThreadedCalculation() = 1;
  auto app = std::make_unique<CVeskApp>(
      StartupOptions{.initializeComLayer = {}, .installUiService = false, .installCalculation = true});
  if (!app->InitInstance(arguments)) {
    ADD_FAILURE() << "the application did not start";
    app.reset();
  }
  return app;
}

void AppTest::QuitWithTheServer(std::unique_ptr<CVeskApp>& app) {
  // Stops the calculation threads before any document closes, and also when the application never
  // started.
  StopAllCalculationThreads();
  if (!app) return;
  app->GetDocTemplate().CloseAllDocuments();
  Quit(app);
}

std::string AppTest::File(const std::string& name) const {
  return folder.filePath(QString::fromStdString(name)).toStdString();
}

std::string AppTest::SavedDocument(const std::string& fileName, const std::string& pointName) {
  CVeskDoc document;
  auto point = std::make_unique<Point>();
  point->SetName(pointName, VeskItem::nameLong | VeskItem::nameShort);
  document.GetNetwork().AddObject(std::move(point), 0);
  const std::string path = File(fileName);
  EXPECT_TRUE(SaveDocumentFile(document, path));
  return path;
}

void ExampleWindowTest::SetUp() {
  AppTest::SetUp();
  app = Start({});
  app->GetMainFrame()->resize(1024, 768);
  app->GetMainFrame()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->GetMainFrame()));
  Menu("&File", command::fileNew)->trigger();
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 1u);
  // The answers for the import must be ready before the trigger, as the test cannot act while a
  // modal dialog holds it there.
  ui.expectFileDialog(VESK_EXAMPLE_INPUT);
  ImportAllWhenTheDialogShows();
  Menu("&File", command::importVornFile)->trigger();
  ASSERT_EQ(Doc().GetNetwork().GetAllObjects().size(), 11u);
}

void ExampleWindowTest::TearDown() {
  if (app) {
    // Clears the modified mark first, so that the document does not count as having unsaved
    // changes when the window closes.
    Doc().SetModifiedFlag(false);
    Quit(app);
  }
  AppTest::TearDown();
}

QAction* ExampleWindowTest::Menu(const QString& title, unsigned id) {
  QAction* action = MenuCommand(*app->GetMainFrame(), title, id);
  // The ASSERT macros need a function returning void, so a missing or disabled action is recorded
  // as a failure and still returned, null included.
  EXPECT_NE(action, nullptr) << title.toStdString() << " " << id;
  EXPECT_TRUE(action && action->isEnabled()) << title.toStdString() << " " << id;
  return action;
}

CChildFrame& ExampleWindowTest::Frame() { return *app->GetMainFrame()->ActiveFrame(); }

CVeskDoc& ExampleWindowTest::Doc() { return Frame().Document(); }

CVeskView& ExampleWindowTest::View() {
  for (AppView* view : Frame().Views())
    if (auto* plan = dynamic_cast<CVeskView*>(view)) return *plan;
  throw std::logic_error("no 2-D view");
}

// Goes from document coordinates to the view's logical ones and from there to client pixels, where
// mouse events are sent. The document is made current for the length of the conversion.
QPoint ExampleWindowTest::At(double h, double v) {
  const CurrentDocumentScope current(&Doc());
  const DevicePoint logical = Doc().GetPlayGround()->ToDevice(h, v, View().GetPlane());
  const DevicePoint client = View().ToClient(logical);
  return {client.x, client.y};
}

QPoint ExampleWindowTest::At(const VeskItem& item) {
  const int plane = View().GetPlane();
  return At(item.position.HorzComponent(plane), item.position.VertComponent(plane));
}

void NewDocumentTest::SetUp() {
  RunningAppTest::SetUp();
  document = GetCurrentDocument();
  ASSERT_NE(document, nullptr);
}

void NewDocumentTest::TearDown() {
  // The pointer is null if SetUp stopped before finding a document.
  if (document) document->SetModifiedFlag(false);
  RunningAppTest::TearDown();
}

// The network takes ownership; the pointer returned is for use by the test and must not be
// deleted.
Object* NewDocumentTest::AddObject(std::unique_ptr<Object> object, const std::string& name,
                                   double x, double y, double z) {
  object->SetName(name, VeskItem::nameLong | VeskItem::nameShort);
  object->position.SetXYZ(x, y, z);
  return document->GetNetwork().AddObject(std::move(object), 0);
}

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ToolbarTitles(const CVeskApp& app) {
  QList<QToolBar*> bars = app.GetMainFrame()->findChildren<QToolBar*>();
  // findChildren follows the order of the object tree, so sorting by x gives the titles as seen
  // from left to right.
  std::sort(bars.begin(), bars.end(),
            [](const QToolBar* a, const QToolBar* b) { return a->x() < b->x(); });
  std::vector<std::string> titles;
  for (const QToolBar* bar : bars) titles.push_back(bar->windowTitle().toStdString());
  return titles;
}

// Recognises Qt's help bubble by its class name, as Qt has no public type for it, and returns an
// empty image for any other popup or none. The shadow is cut off at the right and the bottom: a
// popup of 206 by 86 pixels gives an image of 200 by 80.
QImage WhatsThisBubble() {
  QWidget* popup = QApplication::activePopupWidget();
  if (!popup || qstrcmp(popup->metaObject()->className(), "QWhatsThat") != 0) return {};
  constexpr int shadow = 6;
  return popup->grab().toImage().copy(0, 0, popup->width() - shadow, popup->height() - shadow);
}

QImage BubbleOf(const QString& text) {
  QWhatsThis::showText(QPoint(200, 200), text);
  const QImage bubble = WhatsThisBubble();
  QWhatsThis::hideText();
  return bubble;
}

}  // namespace vesk::test

int main(int argc, char** argv) {
  // The application's profile lives in a folder of the run's own.
  QTemporaryDir profile;
  // The path is set before the application exists, so settings opened later use this folder. Being
  // declared first, the folder is also removed last, after the application object is destroyed.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
