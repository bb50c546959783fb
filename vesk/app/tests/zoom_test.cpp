// Zooming an imported network through the main window's menus and the mouse.

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"
#include "vesk/views/CVeskView.h"

namespace vesk::test {
namespace {

using namespace command;

class ZoomTest : public ExampleWindowTest {
protected:
  CVeskListView& List() {
    for (AppView* view : Frame().Views())
      if (auto* list = dynamic_cast<CVeskListView*>(view)) return *list;
    throw std::logic_error("no list view");
  }
  // The list's row showing the item's name; -1 when none does.
  int ListRowOf(const std::string& name) {
    for (int row = 0; row < List().RowCount(); ++row)
      if (List().Row(row).name == name) return row;
    return -1;
  }
  // The texts of the list's row as the list shows them.
  std::vector<QString> ListTexts(int row) {
    std::vector<QString> texts;
    const QAbstractItemModel& model = *List().model();
    for (int column = 0; column < model.columnCount(); ++column)
      texts.push_back(model.data(model.index(row, column)).toString());
    return texts;
  }
  void ClickListRow(int row) {
    const QModelIndex index = List().model()->index(row, 0);
    List().scrollTo(index);
    QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, List().visualRect(index).center());
  }
  // The model point (h, v) of the client pixel.
  DPoint ModelAt(QPoint client) {
    const CurrentDocumentScope current(&Doc());
    const DevicePoint logical = View().ToLogical({client.x(), client.y()});
    return Doc().GetPlayGround()->FromDevice(logical.x, logical.y, View().GetPlane());
  }
  QRect Client() { return View().viewport()->rect(); }
  // Where each object of the network shows in the client area, by name.
  std::map<std::string, QPoint> Sight() {
    std::map<std::string, QPoint> sight;
    for (const VeskItem* object : Doc().GetNetwork().GetAllObjects()) sight[object->GetShortName()] = At(*object);
    return sight;
  }
  // Drags the zoom band over the client rectangle.
  void ZoomToBand(const QRect& band) {
    Menu("&Insert", zoomMode)->trigger();
    QWidget* viewport = View().viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, band.topLeft());
    QTest::mouseMove(viewport, band.center());
    QTest::mouseMove(viewport, band.bottomRight());
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, band.topLeft() + QPoint(band.width(), band.height()));
    QApplication::processEvents();
  }
  void ClickToolButton(unsigned id) {
    QToolButton* button = nullptr;
    for (QToolBar* bar : app->GetMainFrame()->findChildren<QToolBar*>())
      if (auto* found = qobject_cast<QToolButton*>(bar->widgetForAction(app->GetMainFrame()->Router().Action(id))))
        button = found;
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
  }
};

TEST_F(ZoomTest, ZoomTotalShowsTheWholeNetworkInEveryPlaneAndWindow) {
  const auto zoomedWhole = [this](const std::string& situation) {
    QApplication::processEvents();
    Menu("&Insert", zoomTotal)->trigger();
    QApplication::processEvents();
    const QRect client = Client();
    for (const VeskItem* object : Doc().GetNetwork().GetAllObjects())
      EXPECT_TRUE(client.contains(At(*object)))
          << situation << ": " << object->GetShortName() << " at " << At(*object).x() << ", "
          << At(*object).y() << " outside " << client.width() << " x " << client.height();
    EXPECT_EQ(View().horizontalScrollBar()->maximum(), 0) << situation;
    EXPECT_EQ(View().verticalScrollBar()->maximum(), 0) << situation;
    // The drawing fills the client in one direction, but for the pixels
    // its sizes are rounded by.
    const DevicePoint total = View().TotalSize();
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
  app->GetMainFrame()->resize(500, 900);
  Menu("&View", planView)->trigger();
  zoomedWhole("tall window");
}

TEST_F(ZoomTest, TheZoomBandsContentsFillTheView) {
  Frame().showMaximized();
  Menu("&Insert", zoomTotal)->trigger();
  QApplication::processEvents();
  const VeskItem& point = *Doc().GetNetwork().FindByName("", "P05", 0);
  const QRect band(At(point) - QPoint(50, 45), QSize(100, 90));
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
    if (event->type() == QEvent::Paint) sizes.push_back(widget_.size());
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
  ZoomToBand({Client().width() / 4, Client().height() / 4, Client().width() / 2, Client().height() / 2});
  const QSize zoomed = Client().size();
  ASSERT_TRUE(View().verticalScrollBar()->isVisible() || View().horizontalScrollBar()->isVisible());
  ASSERT_NE(zoomed, whole);

  for (const auto& [command, expected] : {std::pair{zoomTotal, whole}, std::pair{undoZoom, zoomed}}) {
    PaintSizes painted(*View().viewport());
    ClickToolButton(command);
    QApplication::processEvents();
    EXPECT_EQ(Client().size(), expected) << command;
    ASSERT_FALSE(painted.sizes.empty()) << command;
    for (const QSize& size : painted.sizes)
      EXPECT_EQ(size, expected) << command << ": painted at " << size.width() << " x " << size.height();
  }
}

// Each object's client pixel, by name, is where `expected` has it.
void ExpectInSight(const std::map<std::string, QPoint>& shown, const std::map<std::string, QPoint>& expected,
                   const char* situation) {
  for (const auto& [name, where] : expected)
    EXPECT_LE((shown.at(name) - where).manhattanLength(), 2)
        << situation << ": " << name << " at " << shown.at(name).x() << ", " << shown.at(name).y() << " instead of "
        << where.x() << ", " << where.y();
}

TEST_F(ZoomTest, AChangeOfTheLengthUnitKeepsThePartOfTheNetworkInViewAndItsZoomSteps) {
  Frame().showMaximized();
  Menu("&Insert", zoomTotal)->trigger();
  QApplication::processEvents();
  const auto whole = Sight();
  const VeskItem& point = *Doc().GetNetwork().FindByName("", "P05", 0);
  ZoomToBand(QRect(At(point) - QPoint(80, 60), QSize(160, 120)));
  const auto zoomed = Sight();
  ASSERT_TRUE(Client().contains(zoomed.at("P05")));

  ClickUnitThen(*app->GetMainFrame(), 1, Ok);
  QApplication::processEvents();
  ASSERT_EQ(Doc().GetPlayGround()->lengthUnit, 1);
  ExpectInSight(Sight(), zoomed, "in millimetres");

  // The zoom before the band, in the new unit.
  Menu("&Insert", undoZoom)->trigger();
  QApplication::processEvents();
  ExpectInSight(Sight(), whole, "after Undo zoom");
}

TEST_F(ZoomTest, AnOpenWhoseSavedZoomShowsNoneOfTheNetworkShowsItWhole) {
  Frame().showMaximized();
  Menu("&Insert", zoomTotal)->trigger();
  QApplication::processEvents();
  const VeskItem& point = *Doc().GetNetwork().FindByName("", "P05", 0);
  ZoomToBand(QRect(At(point) - QPoint(20, 15), QSize(40, 30)));
  const auto zoomed = Sight();
  ASSERT_EQ(std::count_if(zoomed.begin(), zoomed.end(),
                          [this](const auto& shown) { return Client().contains(shown.second); }),
            1)
      << "P05 alone in sight";
  const std::string path = File("zoomed.vsk");
  ui.expectFileDialog(path);
  Menu("&File", fileSaveAs)->trigger();
  Menu("&File", fileClose)->trigger();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(app->GetDocTemplate().Documents().empty());

  ui.expectFileDialog(path);
  Menu("&File", fileOpen)->trigger();
  ASSERT_EQ(app->GetDocTemplate().Documents().size(), 1u);
  QApplication::processEvents();
  const QRect client = Client();
  for (const VeskItem* object : Doc().GetNetwork().GetAllObjects())
    EXPECT_TRUE(client.contains(At(*object)))
        << object->GetShortName() << " at " << At(*object).x() << ", " << At(*object).y() << " outside "
        << client.width() << " x " << client.height();
}

// With "Network" chosen in the tree, the list keeps its rows, the row the
// user chose and its scroll through every kind of zoom; an edit and its undo
// show in it at once.
TEST_F(ZoomTest, ZoomsKeepTheNetworkListAndEditsShowInIt) {
  Frame().showMaximized();
  QApplication::processEvents();
  CVeskTreeView* tree = nullptr;
  for (AppView* view : Frame().Views())
    if (auto* found = dynamic_cast<CVeskTreeView*>(view)) tree = found;
  ASSERT_NE(tree, nullptr);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->NetworkRoot()).center());
  ASSERT_TRUE(List().IsNetworkCategory());
  const int rows = List().RowCount();
  const int chosen = ListRowOf("P05");
  ASSERT_GE(chosen, 0);
  const std::vector<QString> texts = ListTexts(chosen);
  ClickListRow(chosen);
  ASSERT_EQ(List().currentIndex().row(), chosen);
  const int scrolled = List().verticalScrollBar()->value();

  const QSignalSpy resets(List().model(), &QAbstractItemModel::modelReset);
  ClickToolButton(zoomTotal);
  ZoomToBand({Client().width() / 4, Client().height() / 4, Client().width() / 2, Client().height() / 2});
  ClickToolButton(undoZoom);
  QApplication::processEvents();
  EXPECT_EQ(resets.count(), 0);
  EXPECT_EQ(List().RowCount(), rows);
  EXPECT_EQ(List().currentIndex().row(), chosen);
  EXPECT_TRUE(List().selectionModel()->isRowSelected(chosen, {}));
  EXPECT_EQ(List().verticalScrollBar()->value(), scrolled);

  ClickListRow(chosen);
  ui.expectMessageBox(IDOK);
  Menu("&Edit", editDelete)->trigger();
  EXPECT_EQ(ListRowOf("P05"), -1);
  EXPECT_LT(List().RowCount(), rows);
  Menu("&Edit", editUndo)->trigger();
  EXPECT_EQ(List().RowCount(), rows);
  const int restored = ListRowOf("P05");
  ASSERT_GE(restored, 0);
  EXPECT_EQ(ListTexts(restored), texts);
}

}  // namespace
}  // namespace vesk::test
