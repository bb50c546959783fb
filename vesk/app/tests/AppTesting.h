#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "ui/ScriptedUiService.h"
#include "vesk/app/CVeskApp.h"

class QAction;
class QPoint;
class QString;
class QToolBar;

namespace vesk {
class CChildFrame;
class CVeskDoc;
class CVeskView;
class Object;
class VeskItem;
}  // namespace vesk

namespace vesk::test {

// A clean profile and parameter file for each case, and a scripted UI that
// every case must use up.
class AppTest : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // A running application started with the arguments.
  std::unique_ptr<CVeskApp> Start(const std::vector<std::string>& arguments);
  // Closes the main window as the user would, then ends the application.
  static void Quit(std::unique_ptr<CVeskApp>& app);
  // A running application with the adjustment server, calculating on
  // workers; false from InitInstance fails the case.
  static std::unique_ptr<CVeskApp> StartWithTheServer(const std::vector<std::string>& arguments);
  // Stops every worker and closes the documents, then quits; nothing for
  // an application that did not start.
  static void QuitWithTheServer(std::unique_ptr<CVeskApp>& app);
  // A document file of one point named `pointName` in the test's folder.
  std::string SavedDocument(const std::string& fileName, const std::string& pointName);
  std::string File(const std::string& name) const;

  ui::ScriptedUiService ui;
  ui::ServiceScope uiScope{ui};
  QTemporaryDir folder;
};

// The same with the application running on a new document throughout.
class RunningAppTest : public AppTest {
protected:
  void SetUp() override {
    AppTest::SetUp();
    app = Start({"-n"});
  }
  void TearDown() override {
    Quit(app);
    AppTest::TearDown();
  }

  std::unique_ptr<CVeskApp> app;
};

// The same on a new document that holds what the case adds; it closes
// unsaved.
class NewDocumentTest : public RunningAppTest {
protected:
  void SetUp() override;
  void TearDown() override;
  // The object, named so and placed at (x, y, z), added to the document.
  Object* AddObject(std::unique_ptr<Object> object, const std::string& name, double x, double y,
                    double z);

  CVeskDoc* document = nullptr;
};

// A main window of 1024 x 768 with the example imported into a new document,
// as File > New and File > Import > Vorn File bring it.
class ExampleWindowTest : public AppTest {
protected:
  void SetUp() override;
  void TearDown() override;

  // The command's action in the menu of the title, there and enabled.
  QAction* Menu(const QString& title, unsigned id);
  CChildFrame& Frame();
  CVeskDoc& Doc();
  // The window's 2-D view, wherever the focus is.
  CVeskView& View();
  // The client pixel of the model point (h, v) of the view's plane.
  QPoint At(double h, double v);
  QPoint At(const VeskItem& item);

  std::unique_ptr<CVeskApp> app;
};

// The file's bytes; empty when it cannot be read.
std::string ReadWhole(const std::string& path);
// The main frame's toolbars, left to right, by title.
std::vector<std::string> ToolbarTitles(const CVeskApp& app);
// The What's-This bubble shown now, without the strip of its shadow (which
// shows what lies beneath it); a null image when none is shown.
QImage WhatsThisBubble();
// The bubble that shows the text.
QImage BubbleOf(const QString& text);

}  // namespace vesk::test
