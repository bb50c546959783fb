/*
 * Brings up the main window with the example imported through the real menu commands, and lets
 * tests find commands, views and pixels in it. The accessors all start from the active frame, so
 * they need an open document. Model points are turned into client pixels that a test can click.
 */
#include "ExampleWindow.h"

#include <stdexcept>

#include <QAction>
#include <QTest>

#include "AppMenus.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {

void ExampleWindowTest::SetUp() {
  AppTest::SetUp();
  app = Start({});
  app->GetMainFrame()->resize(1024, 768);
  app->GetMainFrame()->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(app->GetMainFrame()));
  Menu("&File", command::fileNew)->trigger();
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 1u);
  // The file name and the handler for the import dialog are both set up before the trigger, which
  // does not return until the import dialog is closed.
  ui.expectFileDialog(VESK_EXAMPLE_INPUT);
  ImportAllWhenTheDialogShows();
  Menu("&File", command::importVornFile)->trigger();
  ASSERT_EQ(Doc().GetNetwork().GetAllObjects().size(), 11u);
}

void ExampleWindowTest::TearDown() {
  if (app) {
    // The import changed the document; the flag is cleared so that it closes unsaved.
    Doc().SetModifiedFlag(false);
    Quit(app);
  }
  AppTest::TearDown();
}

QAction* ExampleWindowTest::Menu(const QString& title, unsigned id) {
  QAction* action = MenuCommand(*app->GetMainFrame(), title, id);
  EXPECT_NE(action, nullptr) << title.toStdString() << " " << id;
  // The test for null comes first, so a missing action is reported here without being
  // dereferenced.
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

QPoint ExampleWindowTest::At(double h, double v) {
  // Lives to the end of the function, so both steps run within it: model to logical coordinates in
  // the view's plane, then logical to client pixels.
  const CurrentDocumentScope current(&Doc());
  const DevicePoint logical = Doc().GetPlayGround()->ToDevice(h, v, View().GetPlane());
  const DevicePoint client = View().ToClient(logical);
  return {client.x, client.y};
}

QPoint ExampleWindowTest::At(const VeskItem& item) {
  const int plane = View().GetPlane();
  return At(item.position.HorzComponent(plane), item.position.VertComponent(plane));
}

}  // namespace vesk::test
