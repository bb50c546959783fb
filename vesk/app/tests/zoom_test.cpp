// Zooming an imported network through the main window's menus and the mouse.

#include <stdexcept>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "ExampleWindow.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;

// Adds to the example window the conversion from pixels back to model points, and zooming and
// clicking the way a user does it with the mouse.
class ZoomTest : public ExampleWindowTest {
protected:
  // The model point (h, v) of the client pixel.
  DPoint ModelAt(QPoint client) {
    const CurrentDocumentScope current(&Doc());
    // Goes in two steps: the view turns the client pixel into a logical point, then the playground
    // turns that into model coordinates for the view's current plane.
    const DevicePoint logical = View().ToLogical({client.x(), client.y()});
    return Doc().GetPlayGround()->FromDevice(logical.x, logical.y, View().GetPlane());
  }
  QRect Client() { return View().viewport()->rect(); }
  // Drags the zoom band over the client rectangle.
  void ZoomToBand(const QRect& band) {
    // The command comes first, as it makes the following drag a zoom band.
    Menu("&Insert", zoomMode)->trigger();
    QWidget* viewport = View().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, band.topLeft());
    QTest::mouseMove(viewport, band.center());
    QTest::mouseMove(viewport, band.bottomRight());
    // QRect's bottomRight lies one pixel inside the full width and height. A band at (100, 100) of
    // 100 x 90 has it at (199, 189), while the release is at (200, 190), the corner the tests
    // calculate with.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, band.topLeft() + QPoint(band.width(), band.height()));
    QApplication::processEvents();
  }
  void ClickToolButton(unsigned id) {
    QToolButton* button = nullptr;
    // A tool bar without this action yields null and is passed over, so the button is found
    // whichever bar holds it.
    for (QToolBar* bar : app->GetMainFrame()->findChildren<QToolBar*>())
      if (auto* found = qobject_cast<QToolButton*>(bar->widgetForAction(app->GetMainFrame()->Router().Action(id))))
        button = found;
    // A failure here leaves only this helper; the calling test goes on.
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

TEST_F(ZoomTest, ZoomTotalShowsTheWholeNetworkInEveryPlaneAndWindow) {
  const auto zoomedWhole = [this](const std::string& situation) {
    // Events are handled before the zoom so that a change of window size has taken effect, and
    // after it so that the scroll bars are up to date.
    QApplication::processEvents();
    Menu("&Insert", zoomTotal)->trigger();
    QApplication::processEvents();
    const QRect client = Client();
    for (const VeskItem* object : Doc().GetNetwork().GetAllObjects())
      EXPECT_TRUE(client.contains(At(*object)))
          << situation << ": " << object->GetShortName() << " at " << At(*object).x() << ", "
          << At(*object).y() << " outside " << client.width() << " x " << client.height();
    // A maximum of 0 means there is nothing to scroll to, so the whole drawing is in sight.
    EXPECT_EQ(View().horizontalScrollBar()->maximum(), 0) << situation;
    EXPECT_EQ(View().verticalScrollBar()->maximum(), 0) << situation;
    // The drawing fills the client in one direction, but for the pixels
    // its sizes are rounded by.
    const DevicePoint total = View().TotalSize();
    // The larger difference belongs to the direction that limits the zoom. A total of 798 x 450 in
    // a client of 800 x 600 gives -2 and -150, and -2 passes; a total width of 795 would give -5
    // and fail.
    EXPECT_GE(std::max(total.x - client.width(), total.y - client.height()), -4)
        << situation << ": " << total.x << " x " << total.y << " in " << client.width() << " x "
        << client.height();
  };
  const std::pair<unsigned, const char*> planes[] = {
      {planView, "plan"}, {sideView, "side"}, {endView, "end"}};
  for (const bool maximised : {false, true}) {
    if (maximised) Frame().showMaximized();
    for (const auto& [command, name] : planes) {
      Menu("&View", command)->trigger();
      zoomedWhole(std::string(name) + (maximised ? ", maximised" : ", normal window"));
    }
  }
  // A window taller than wide fills across.
  Frame().showNormal();
  // The earlier rounds leave the window's shape to its defaults; this one makes the width the
  // limit.
  app->GetMainFrame()->resize(500, 900);
  Menu("&View", planView)->trigger();
  zoomedWhole("tall window");
}

TEST_F(ZoomTest, TheZoomBandsContentsFillTheView) {
  Frame().showMaximized();
  Menu("&Insert", zoomTotal)->trigger();
  QApplication::processEvents();
  const VeskItem& point = *Doc().GetNetwork().FindByName("", "P05", 0);
  // Half the size is taken off the point's position, so P05 lies in the middle of the band.
  const QRect band(At(point) - QPoint(50, 45), QSize(100, 90));
  // The corners are kept as model points, because after the zoom the same pixels show other
  // places.
  const DPoint topLeft = ModelAt(band.topLeft());
  const DPoint bottomRight = ModelAt(band.topLeft() + QPoint(band.width(), band.height()));

  ZoomToBand(band);

  const QRect client = Client();
  EXPECT_TRUE(client.contains(At(point)));
  // The band's top-left corner at the view's, its bottom-right inside the
  // view and on one of its edges.
  const QPoint start = At(topLeft.x, topLeft.y);
  EXPECT_LE(std::abs(start.x()), 2);
  EXPECT_LE(std::abs(start.y()), 2);
  const QPoint end = At(bottomRight.x, bottomRight.y);
  EXPECT_LE(end.x(), client.width() + 1);
  EXPECT_LE(end.y(), client.height() + 1);
  // The band keeps its proportions, so only one direction need reach the edge. A band of 100 x 90
  // in a client of 1000 x 600 grows by 6.67 to about 667 x 600: the ratios are 0.67 and 1, and the
  // larger counts.
  EXPECT_GE(std::max(double(end.x()) / client.width(), double(end.y()) / client.height()), 0.97)
      << end.x() << ", " << end.y() << " in " << client.width() << " x " << client.height();
}

// The sizes a widget had at each of its paints.
class PaintSizes : public QObject {
public:
  explicit PaintSizes(QWidget& widget) : widget_(widget) { widget.installEventFilter(this); }
  std::vector<QSize> sizes;

protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The filter sees the event before the widget does, so the size noted is the one about to be
    // painted.
    if (event->type() == QEvent::Paint) sizes.push_back(widget_.size());
    // Returning false passes the event on, and the widget still paints itself.
    return false;
  }

private:
  QWidget& widget_;
};

TEST_F(ZoomTest, AZoomFromTheToolbarPaintsTheViewOnlyAtTheSizeItKeeps) {
  // The scroll bars come or go with the zoom: a whole picture painted before
  // they did would be painted again at the new size.
  Frame().showMaximized();
  Menu("&Insert", zoomTotal)->trigger();
  QApplication::processEvents();
  const QSize whole = Client().size();
  // The band covers the middle half of the client in both directions: in 800 x 600 it starts at
  // (200, 150) and is 400 x 300.
  ZoomToBand({Client().width() / 4, Client().height() / 4, Client().width() / 2, Client().height() / 2});
  const QSize zoomed = Client().size();
  ASSERT_TRUE(View().verticalScrollBar()->isVisible() || View().horizontalScrollBar()->isVisible());
  // If both zooms had the same client size, a paint at the wrong one could not be told apart.
  ASSERT_NE(zoomed, whole);

  // The order matters: the undo brings back the band's zoom only because the total zoom was the
  // last one made.
  for (const auto& [command, expected] : {std::pair{zoomTotal, whole}, std::pair{undoZoom, zoomed}}) {
    // A new recorder for each command, so paints of the previous one are not counted.
    PaintSizes painted(*View().viewport());
    ClickToolButton(command);
    QApplication::processEvents();
    EXPECT_EQ(Client().size(), expected) << command;
    // Without this check the loop below would pass when nothing was painted at all.
    ASSERT_FALSE(painted.sizes.empty()) << command;
    for (const QSize& size : painted.sizes)
      EXPECT_EQ(size, expected) << command << ": painted at " << size.width() << " x " << size.height();
  }
}

}  // namespace
}  // namespace vesk::test
