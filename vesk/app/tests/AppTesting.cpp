#include "AppTesting.h"

#include <QApplication>
#include <QMainWindow>
#include <QSettings>
#include <QToolBar>
#include <QWhatsThis>
#include <algorithm>
#include <fstream>
#include <iterator>

#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/ParameterFiles.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/ParameterBlock.h"
#include "vesk/model/file_format/DocumentFile.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/ApplicationProfile.h"

namespace vesk::test {

void AppTest::SetUp() {
  ApplicationProfile().clear();
  std::filesystem::remove(DefaultParameterFileName());
  GlobalDefaultParameterBlock() = ParameterBlock();
  ASSERT_TRUE(folder.isValid());
}

void AppTest::TearDown() {
  std::filesystem::remove(DefaultParameterFileName());
  EXPECT_EQ(ui.pendingAnswers(), 0u);
}

std::unique_ptr<CVeskApp> AppTest::Start(const std::vector<std::string>& arguments) {
  auto app = std::make_unique<CVeskApp>(
      StartupOptions{.initializeComLayer = {}, .installUiService = false, .installCalculation = false});
  EXPECT_TRUE(app->InitInstance(arguments));
  QApplication::processEvents();
  return app;
}

void AppTest::Quit(std::unique_ptr<CVeskApp>& app) {
  app->GetMainFrame()->close();
  app.reset();
}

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

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> ToolbarTitles(const CVeskApp& app) {
  QList<QToolBar*> bars = app.GetMainFrame()->findChildren<QToolBar*>();
  std::sort(bars.begin(), bars.end(),
            [](const QToolBar* a, const QToolBar* b) { return a->x() < b->x(); });
  std::vector<std::string> titles;
  for (const QToolBar* bar : bars) titles.push_back(bar->windowTitle().toStdString());
  return titles;
}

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
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
