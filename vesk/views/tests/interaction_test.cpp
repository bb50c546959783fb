// The 2-D view driven by the mouse, its commands and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>

#include "ViewTesting.h"
#include "ui/MessageBoxTypes.h"
#include "ui/ScriptedUiService.h"
#include "vesk/model/calculation/Calculation.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/ClipboardList.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

using Ends = std::vector<std::pair<std::string, std::string>>;
using Texts = std::vector<std::string>;

// Puts two stations and three points into a document with a live view, and drives that view with
// synthetic mouse events, commands and drops. Message boxes go to the scripted service, so a test
// that provokes one queues its answer first. The helpers translate between items, the names given
// here and client pixels, so expectations can be written as names and points.
class InteractionTest : public ViewTest {
protected:
  // The clipboard belongs to the whole application, so it is emptied here; otherwise a test could
  // paste what an earlier one had copied.
  InteractionTest() : serviceScope(service) {
    document.GetPlayGround()->showNames = 0;
    s1 = Add<Station>("S1", 20, 60);
    s2 = Add<Station>("S2", 20, 30);
    p1 = Add<Point>("P1", 60, 70);
    p2 = Add<Point>("P2", 70, 40);
    p3 = Add<Point>("P3", 80, 80);
    QApplication::clipboard()->clear();
  }

  Network& Net() { return document.GetNetwork(); }
  void RemoveAllObservations() {
    const CurrentDocumentScope current(&document);
    // The loop walks its own ItemList, because RemoveObservation changes the network while the
    // loop runs.
    for (VeskItem* observation : ItemList(Net().GetAllObservations())) Net().RemoveObservation(observation);
  }
  // The fixture's objects by the names they were given (the network may
  // number them on).
  Object* Named(const std::string& name) {
    const std::map<std::string, Object*> given{{"S1", s1}, {"S2", s2}, {"P1", p1}, {"P2", p2}, {"P3", p3}};
    // A name other than these five makes at() throw, so a misspelt name in a table fails the test
    // instead of yielding a null object.
    return given.at(name);
  }
  std::string GivenName(const VeskItem* item) {
    for (const char* name : {"S1", "S2", "P1", "P2", "P3"})
      if (Named(name) == item) return name;
    // Items outside the fixture, such as pasted copies, go by the short name they carry now.
    return item->GetShortName();
  }
  QWidget* Viewport() { return view->viewport(); }
  QPoint At(const VeskItem* item) { return ClientPointOf(*view, *item); }
  void Click(const VeskItem* item, Qt::KeyboardModifiers keys = {}) {
    QTest::mouseClick(Viewport(), Qt::LeftButton, keys, At(item));
  }
  // The keys accompany the press and the release only; the two moves between them carry none. The
  // halfway point gives the view a move before the one that reaches the end.
  void Drag(QPoint from, QPoint to, Qt::KeyboardModifiers keys = {}) {
    QTest::mousePress(Viewport(), Qt::LeftButton, keys, from);
    QTest::mouseMove(Viewport(), (from + to) / 2);
    QTest::mouseMove(Viewport(), to);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, keys, to);
  }
  bool Checked(unsigned id) {
    CommandState state(id);
    view->OnUpdateCommand(state);
    // A command whose check mark the view leaves unset counts as unchecked.
    return state.Check().value_or(false);
  }
  bool Enabled(unsigned id) {
    CommandState state(id);
    view->OnUpdateCommand(state);
    return state.IsEnabled();
  }
  // Source and target names of the list's observations, in order.
  Ends EndsOf(const ItemList& observations) {
    Ends ends;
    for (const VeskItem* item : observations) {
      // The cast is unchecked, so the list passed in must hold observations and nothing else.
      const auto* observation = static_cast<const Observation*>(item);
      ends.emplace_back(GivenName(observation->GetSource()), GivenName(observation->GetTarget()));
    }
    return ends;
  }
  std::vector<std::uint8_t> ClipboardBytes() {
    // Only the program's own format is read; a clipboard without it gives an empty vector.
    const QByteArray bytes = QApplication::clipboard()->mimeData()->data(objectsMimeType);
    return {bytes.begin(), bytes.end()};
  }
  DevicePoint DevicePointOf(const VeskItem& item) {
    const CurrentDocumentScope current(&document);
    // The result is in device coordinates. It has to go through the view's ToClient before it can
    // be compared with a mouse position, because the view may be scrolled.
    return item.position.ToDevice(0, 0);
  }
  // The next drag enters the view at `to`, moves there and drops there.
  void DropNextDragAt(QPoint to, Qt::KeyboardModifiers keys) {
    // The runner stands in for the blocking drag loop of the platform. It has to be set before the
    // mouse gesture that starts the drag, and it captures the target and keys by value because it
    // runs after this method has returned. It owns the data until it ends, so the pointer in the
    // three events stays valid throughout.
    view->SetDragRunner([this, to, keys](std::unique_ptr<QMimeData> data,
                                         Qt::DropActions allowed) {
      QDragEnterEvent enter(to, allowed, data.get(), Qt::LeftButton, keys);
      QApplication::sendEvent(Viewport(), &enter);
      QDragMoveEvent move(to, allowed, data.get(), Qt::LeftButton, keys);
      QApplication::sendEvent(Viewport(), &move);
      // Read between the move and the drop, while the drag is still over the view; a test checks
      // the flag once the gesture is over.
      feedbackShown = view->DataHelper().FeedbackPosition().has_value();
      QDropEvent drop(QPointF(to), allowed, data.get(), Qt::LeftButton, keys);
      QApplication::sendEvent(Viewport(), &drop);
      // A refused drop is reported as IgnoreAction, so the code that started the drag can tell it
      // from a completed move or copy.
      return drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction;
    });
  }

  // Must stay declared ahead of serviceScope: members are built in declaration order and destroyed
  // in reverse, so the service exists for as long as the scope that refers to it.
  ui::ScriptedUiService service;
  ui::ServiceScope serviceScope;
  Object* s1 = nullptr;
  Object* s2 = nullptr;
  Object* p1 = nullptr;
  Object* p2 = nullptr;
  Object* p3 = nullptr;
  bool feedbackShown = false;
};

TEST_F(InteractionTest, AModeCommandTwiceReturnsToSelectModeWithItsMark) {
  view->OnCommand(command::newStation);
  EXPECT_EQ(view->GetMouseMode(), 133);
  EXPECT_TRUE(Checked(command::newStation));
  EXPECT_FALSE(Checked(command::newPoint));
  view->OnCommand(command::newStation);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
  EXPECT_FALSE(Checked(command::newStation));

  // A station is placed where the button goes up, and the mode ends.
  view->OnCommand(command::newStation);
  const QPoint free(200, 150);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, free);
  // The fixture brings two stations, so the third is the one just placed, and it stands last in
  // the list.
  ASSERT_EQ(Net().GetStations().size(), 3u);
  const DevicePoint placed = DevicePointOf(*Net().GetStations().back());
  // One pixel of tolerance allows for rounding on the way from client point to model position and
  // back.
  EXPECT_NEAR(view->ToClient(placed).x, free.x(), 1);
  EXPECT_NEAR(view->ToClient(placed).y, free.y(), 1);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
}

// Plain, Shift and Control clicks lead to different pairs. Shift on a target keeps the source: S1,
// Shift+P1, P2 gives S1-P1 and S1-P2. Control on a second station adds a source: S1, Ctrl+S2, P1
// gives S1-P1 and S2-P1. In height differences Control makes each target the next source: P1,
// Ctrl+P2, Ctrl+P3 gives P1-P2 and P2-P3.
TEST_F(InteractionTest, ObservationModesConnectPicksToTargets) {
  struct Case {
    const char* name;
    unsigned command;
    std::vector<std::pair<const char*, Qt::KeyboardModifiers>> clicks;
    Ends made;
    // Only the value 1 is told apart, meaning back in select mode. Anything else means that the
    // mode the command started is still on, and it is compared with the mode read after the
    // command.
    int modeAfter;
  };
  const Case cases[] = {
      {"distance", command::newDistance,
       {{"S1", {}}, {"P1", {}}}, {{"S1", "P1"}}, 1},
      {"distance with Shift", command::newDistance,
       {{"S1", {}}, {"P1", Qt::ShiftModifier},
        {"P2", {}}},
       {{"S1", "P1"}, {"S1", "P2"}}, 1},
      {"directions from two stations", command::newDirection,
       {{"S1", {}}, {"S2", Qt::ControlModifier},
        {"P1", {}}},
       {{"S1", "P1"}, {"S2", "P1"}}, 1},
      {"chained height differences", command::newHeightDifference,
       {{"P1", {}}, {"P2", Qt::ControlModifier},
        {"P3", Qt::ControlModifier}},
       {{"P1", "P2"}, {"P2", "P3"}}, 140},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case compares the complete list of observations, so those of the case before have to go
    // first.
    RemoveAllObservations();
    view->OnCommand(c.command);
    const int mode = view->GetMouseMode();
    for (std::size_t i = 0; i < c.clicks.size(); ++i) {
      Click(Named(c.clicks[i].first), c.clicks[i].second);
      // The first click only picks an end; no case makes an observation from it.
      if (i == 0) {
        EXPECT_EQ(view->PickedObjects().size(), 1u);
      }
    }
    EXPECT_EQ(EndsOf(Net().GetAllObservations()), c.made);
    EXPECT_EQ(view->GetMouseMode(), c.modeAfter == 1 ? CVeskView::modeSelect : mode);
    if (c.modeAfter == 1) {
      EXPECT_TRUE(view->PickedObjects().empty());
    }
    // The chained case ends on a Control click and so is still in its mode; this leaves it, so no
    // case begins inside the mode of another.
    view->OnCommand(command::selectMode);
  }
}

// For both kinds a point and a station work in either click order, since the ends are swapped to
// start at the station. Two points offer no station, so the attempt must end in a message with the
// saved bytes, the undo count and the selection of modes as they were.
TEST_F(InteractionTest, AnglesStartAtTheirStationAndAreRefusedBetweenTwoPoints) {
  const struct {
    unsigned command;
    const char* type;
  } kinds[] = {{command::newDirection, "Direction"}, {command::newTriplet, "Triplet"}};
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.type);
    RemoveAllObservations();
    // Drawn from the point to the station, it is made from the station.
    view->OnCommand(kind.command);
    Click(p1);
    Click(s1);
    EXPECT_EQ(EndsOf(Net().GetAllObservations()), (Ends{{"S1", "P1"}}));
    // The service keeps its boxes across the loop, so the second kind starts with one already
    // shown; the check is for one more, not for a total of one.
    const std::size_t shown = service.messageBoxes().size();

    const std::vector<std::uint8_t> before = SavedBytes(document);
    const std::size_t undoSteps = document.GetUndoStack().GetCount();
    service.expectMessageBox(IDOK);
    view->OnCommand(kind.command);
    Click(p1);
    Click(p2);
    ASSERT_EQ(service.messageBoxes().size(), shown + 1);
    EXPECT_EQ(service.messageBoxes().back().text,
              std::string("An observation of type '") + kind.type + "' from 'P1' to 'P2' is not possible");
    // Comparing the masked value with the whole constant, not just with zero, also holds if icon
    // constants share bits.
    EXPECT_EQ(service.messageBoxes().back().type & MB_ICONEXCLAMATION, MB_ICONEXCLAMATION);
    EXPECT_EQ(SavedBytes(document), before);
    EXPECT_EQ(document.GetUndoStack().GetCount(), undoSteps);
    EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
  }
}

TEST_F(InteractionTest, ShiftKeepsTheModeAndThePickUntilThePickLeavesTheModel) {
  view->OnCommand(command::newDistance);
  Click(s1);
  Click(p1, Qt::ShiftModifier);
  EXPECT_EQ(view->GetMouseMode(), 139);
  ASSERT_EQ(view->PickedObjects().size(), 1u);
  EXPECT_EQ(view->PickedObjects().front(), s1);

  // A pick that leaves the model leaves the picks.
  {
    const CurrentDocumentScope current(&document);
    // The network is changed directly, without a view command, so the view has to drop the pick on
    // its own.
    Net().RemoveObject(s1);
  }
  EXPECT_TRUE(view->PickedObjects().empty());
  // The distance mode is still on but has no source any more, so this click becomes a first pick
  // and makes no distance.
  Click(p2);
  ASSERT_EQ(view->PickedObjects().size(), 1u);
  document.DeleteContents();
  EXPECT_TRUE(view->PickedObjects().empty());
}

TEST_F(InteractionTest, AClickOnASymbolAsDrawnSelectsItAloneControlTogglesABandSelectsWhatItCovers) {
  // Where P1's symbol is drawn: what its leaving changes in the picture.
  const auto picture = [this] {
    // The tests below write to the position field directly, so the views are told to refresh
    // before the viewport is grabbed.
    document.UpdateViews(false, CVeskDoc::hintRefresh, nullptr);
    return Viewport()->grab().toImage();
  };
  // Two pictures that differ only in P1's place show where its symbol lies, without the test
  // knowing size or shape. Moving P1 away by 1000 clears its spot, and the last call draws it back
  // in place before any click.
  const QImage with = picture();
  const Location kept = p1->position;
  p1->position.x += 1000;
  const QImage without = picture();
  p1->position = kept;
  picture();
  QRect drawn;
  // The rectangle grows to the bounding box of all changed pixels: changes at (10,20) and (12,23)
  // give a box with these as its corners. It starts out null, so pictures without a difference
  // leave it empty and the assertion below stops the test.
  for (int y = 0; y < with.height(); ++y)
    for (int x = 0; x < with.width(); ++x)
      if (with.pixel(x, y) != without.pixel(x, y)) drawn |= QRect(x, y, 1, 1);
  ASSERT_FALSE(drawn.isEmpty());
  const QPoint empty(200, 150);
  for (const QPoint on : {drawn.topLeft(), drawn.topRight(), drawn.bottomLeft(), drawn.bottomRight()}) {
    // With S1 selected beforehand, the click has to replace the selection and not merely add P1 to
    // it. All four corners of the box must hit, even where the symbol leaves them blank.
    view->SelectItem(s1, false);
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, on);
    EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{p1}) << on.x() << "," << on.y();
    // A click on nothing clears the selection.
    QTest::mouseClick(Viewport(), Qt::LeftButton, {}, empty);
    EXPECT_TRUE(view->GetSelection().empty());
  }
  // The loop ended with an empty selection, so the two Control clicks build it up in click order
  // and the third takes S1 out again.
  Click(s1, Qt::ControlModifier);
  Click(p1, Qt::ControlModifier);
  EXPECT_EQ(view->GetSelection(), (std::vector<VeskItem*>{s1, p1}));
  Click(s1, Qt::ControlModifier);
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{p1});
  Click(s1);
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{s1});

  Observation* distance = Net().CreateObservation(139, s1, p1);
  ASSERT_NE(distance, nullptr);
  // Over objects and their observation: only the objects.
  const QRect around = QRect(At(s1), At(p1)).normalized().adjusted(-20, -20, 20, 20);
  // The margin of 20 pixels puts both symbols wholly inside the band. The distance lies inside as
  // well, yet the objects take precedence; their order in the selection is left open.
  Drag(around.topLeft(), around.bottomRight());
  const std::vector<VeskItem*> objects = view->GetSelection();
  EXPECT_EQ(objects.size(), 2u);
  EXPECT_TRUE(std::find(objects.begin(), objects.end(), s1) != objects.end());
  EXPECT_TRUE(std::find(objects.begin(), objects.end(), p1) != objects.end());
  // Over the middle of the line only: the observation.
  const QPoint middle = (At(s1) + At(p1)) / 2;
  // A band of about 12 pixels at the midpoint reaches neither symbol, so nothing takes precedence
  // over the line.
  Drag(middle - QPoint(6, 6), middle + QPoint(6, 6));
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{distance});
}

TEST_F(InteractionTest, ALockedDocumentIgnoresClicksAndKeepsItsMode) {
  view->OnCommand(command::newStation);
  view->OnCommand(command::lock);
  EXPECT_TRUE(document.IsLocked());
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);  // Lock ends the mode first
  view->OnCommand(command::newPoint);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
  Click(s1, Qt::ControlModifier);
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {200, 150});
  EXPECT_TRUE(view->GetSelection().empty());
  // Still the five of the fixture: neither the station command given before the lock nor the point
  // command given under it has placed anything.
  EXPECT_EQ(Net().GetAllObjects().size(), 5u);
  EXPECT_FALSE(Enabled(command::editCut));
  view->OnCommand(command::lock);
  EXPECT_FALSE(document.IsLocked());
}

TEST_F(InteractionTest, ZoomsAreUndoneInTurn) {
  PlayGround& frame = *document.GetPlayGround();
  const DPoint first = frame.GetPlaneScale(0);
  const DevicePoint firstScroll = view->ScrollPosition();
  EXPECT_FALSE(Enabled(command::undoZoom));

  // A click without a band is no zoom.
  view->OnCommand(command::zoomMode);
  EXPECT_TRUE(Checked(command::zoomMode));
  // The empty click also leaves the zoom mode on: the drag further down zooms without the command
  // being given again.
  QTest::mouseClick(Viewport(), Qt::LeftButton, {}, {100, 100});
  EXPECT_TRUE(document.GetZoomStack().IsEmpty());
  EXPECT_DOUBLE_EQ(frame.GetPlaneScale(0).x, first.x);

  Drag({100, 100}, {200, 175});
  const DPoint zoomed = frame.GetPlaneScale(0);
  EXPECT_GT(zoomed.x, first.x * 3.0);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
  const DevicePoint zoomedScroll = view->ScrollPosition();

  // Showing everything is itself a zoom that can be undone, so two steps are now stacked: the band
  // and this one.
  view->OnCommand(command::zoomTotal);
  EXPECT_LT(frame.GetPlaneScale(0).x, zoomed.x);
  EXPECT_TRUE(Enabled(command::undoZoom));

  view->OnCommand(command::undoZoom);
  // Steps come back last first: this undo restores the band's scale and scroll position, the next
  // one the state at the start. Scales return exactly, scroll positions to within a pixel.
  EXPECT_DOUBLE_EQ(frame.GetPlaneScale(0).x, zoomed.x);
  EXPECT_NEAR(view->ScrollPosition().x, zoomedScroll.x, 1);
  EXPECT_NEAR(view->ScrollPosition().y, zoomedScroll.y, 1);
  view->OnCommand(command::undoZoom);
  EXPECT_DOUBLE_EQ(frame.GetPlaneScale(0).x, first.x);
  EXPECT_DOUBLE_EQ(frame.GetPlaneScale(0).y, first.y);
  EXPECT_NEAR(view->ScrollPosition().x, firstScroll.x, 1);
  EXPECT_NEAR(view->ScrollPosition().y, firstScroll.y, 1);
  EXPECT_FALSE(Enabled(command::undoZoom));
}

TEST_F(InteractionTest, CopyWritesTheSelectedObjectsAndTheObservationsBetweenThem) {
  Net().CreateObservation(139, s1, p1);
  Net().CreateObservation(139, p1, p2);
  EXPECT_FALSE(Enabled(command::editCopy));
  view->SelectItem(s1, false);
  // The second call leaves S1 selected, so both objects are copied.
  view->SelectItem(p1, false);
  const DevicePoint mouse = DevicePointOf(*p1);
  view->SetCursorLocation(mouse.x, mouse.y);
  view->OnCommand(command::editCopy);

  const std::vector<std::unique_ptr<VeskItem>> copied = ReadClipboardList(ClipboardBytes());
  // Two objects and one distance. The distance from P1 to P2 stays out because P2 is not selected.
  ASSERT_EQ(copied.size(), 3u);
  // P1 comes first although S1 was selected first; the cursor had been set on P1 before the copy.
  EXPECT_EQ(copied[0]->GetShortName(), p1->GetShortName());
  EXPECT_EQ(copied[1]->GetShortName(), s1->GetShortName());
  ASSERT_TRUE(copied[2]->IsDistance());
  // The ends of the distance are the objects read from the same list, not those in the network, so
  // the list is complete in itself.
  EXPECT_EQ(static_cast<Observation&>(*copied[2]).GetSource(), copied[1].get());
  EXPECT_EQ(Net().GetAllObjects().size(), 5u);
}

TEST_F(InteractionTest, PasteAtTheContextMenuOrAtTheStoredCoordinates) {
  view->SelectItem(s1, false);
  view->OnCommand(command::editCopy);
  view->ClearSelection();

  // Over empty space the view's menu, its paste enabled.
  const QPoint there(300, 200);
  std::unique_ptr<QMenu> menu = view->BuildViewContextMenu({there.x(), there.y()});
  // The menu is captured by reference, so the same lookup serves the second menu assigned to it
  // later. An id the menu lacks gives null.
  const auto action = [&menu](unsigned id) -> QAction* {
    for (QAction* found : menu->findChildren<QAction*>())
      if (found->data().toUInt() == id) return found;
    return nullptr;
  };
  ASSERT_NE(action(command::pasteHere), nullptr);
  EXPECT_TRUE(action(command::pasteHere)->isEnabled());
  EXPECT_EQ(action(command::editCopy), nullptr);
  // The command carries no position; the copy lands at the point the menu was last built for, here
  // (300,200).
  view->RunRoutedCommand(command::pasteHere);

  ASSERT_EQ(Net().GetStations().size(), 3u);
  VeskItem* placed = Net().GetStations().back();
  EXPECT_NE(placed->GetShortName(), s1->GetShortName());
  EXPECT_EQ(view->GetSelection(), std::vector<VeskItem*>{placed});
  const DevicePoint at = view->ToClient(DevicePointOf(*placed));
  EXPECT_NEAR(at.x, there.x(), 1);
  EXPECT_NEAR(at.y, there.y(), 1);
  // The menu point fixes only the place in the plane, so the height is taken over from the
  // original.
  EXPECT_DOUBLE_EQ(placed->position.z, s1->position.z);

  // Over a selected item the selection's menu.
  menu = view->BuildViewContextMenu(view->ToClient(DevicePointOf(*placed)));
  EXPECT_NE(action(command::editCopy), nullptr);

  // Unlike the paste from the menu, this one keeps the stored coordinates, so the copy lies
  // exactly on S1.
  view->OnCommand(command::editPaste);
  ASSERT_EQ(Net().GetStations().size(), 4u);
  VeskItem* kept = Net().GetStations().back();
  EXPECT_DOUBLE_EQ(kept->position.x, s1->position.x);
  EXPECT_DOUBLE_EQ(kept->position.y, s1->position.y);
  std::set<std::string> names;
  for (const VeskItem* station : Net().GetStations()) names.insert(station->GetShortName());
  // A set drops equal names, so four entries for four stations prove that both copies were
  // renamed.
  EXPECT_EQ(names.size(), 4u);
}

TEST_F(InteractionTest, CutIsOneUndoStep) {
  Net().CreateObservation(139, s1, p1);
  Net().CreateObservation(139, p1, p2);
  // Making the observations is kept out of the undo count, so the single step found later is the
  // cut.
  document.ClearActionStacks();
  view->SelectItem(s1, false);
  view->SelectItem(p1, false);
  view->OnCommand(command::editCut);
  EXPECT_EQ(Net().GetAllObjects().size(), 3u);
  // Both go although P2 stays: an observation cannot remain once one of its ends is cut.
  EXPECT_TRUE(Net().GetAllObservations().empty());
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);
  document.OnEditUndo();
  EXPECT_EQ(Net().GetAllObjects().size(), 5u);
  EXPECT_EQ(Net().GetAllObservations().size(), 2u);
}

TEST_F(InteractionTest, APasteThatFailsHalfWayLeavesNothing) {
  // Two equal distances: the second is refused as a duplicate.
  Station a;
  Point b;
  a.SetName("A", VeskItem::nameLong | VeskItem::nameShort);
  b.SetName("B", VeskItem::nameLong | VeskItem::nameShort);
  Distance first(&a, &b);
  Distance second(&a, &b);
  std::vector<VeskItem*> items{&a, &b, &first, &second};
  const std::vector<std::uint8_t> bytes = WriteClipboardList(items);
  auto data = std::make_unique<QMimeData>();
  data->setData(objectsMimeType, QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<qsizetype>(bytes.size())));
  // The clipboard takes ownership of the data, hence the release.
  QApplication::clipboard()->setMimeData(data.release());
  document.ClearActionStacks();

  // The address is compared as well as the content, since a paste may collect its steps on another
  // stack while it runs.
  const ActionStack* undoStack = &document.GetUndoStack();
  service.expectMessageBox(IDOK);
  view->OnCommand(command::editPaste);
  EXPECT_EQ(service.messageBoxes().size(), 1u);
  EXPECT_EQ(Net().GetAllObjects().size(), 5u);
  EXPECT_TRUE(Net().GetAllObservations().empty());
  EXPECT_TRUE(view->GetSelection().empty());
  // Closed: the document's own stack again, and nothing on it.
  EXPECT_EQ(&document.GetUndoStack(), undoStack);
  EXPECT_TRUE(document.GetUndoStack().IsEmpty());

  // A list that cannot be read changes nothing.
  auto broken = std::make_unique<QMimeData>();
  // The length is given because the data contains a zero byte; without it the array would end
  // after the first byte.
  broken->setData(objectsMimeType, QByteArray("\x05\x00", 2));
  QApplication::clipboard()->setMimeData(broken.release());
  service.expectMessageBox(IDOK);
  view->OnCommand(command::editPaste);
  EXPECT_EQ(Net().GetAllObjects().size(), 5u);
  EXPECT_EQ(document.GetUndoStack().GetCount(), 0u);
}

TEST_F(InteractionTest, ADropMovesTheGroupKeepingItsShapeAndCopiesWithControl) {
  view->SelectItem(p1, false);
  view->SelectItem(p2, false);
  // The offset from P1 to P2 is taken before the move. Later it must match exactly, while the drop
  // point itself is allowed two pixels.
  const DevicePoint apart{DevicePointOf(*p2).x - DevicePointOf(*p1).x,
                          DevicePointOf(*p2).y - DevicePointOf(*p1).y};
  document.ClearActionStacks();
  const QPoint target = At(p1) + QPoint(-60, 40);
  DropNextDragAt(target, Qt::NoModifier);
  // The release that ends this gesture comes after the runner has already delivered the drop.
  Drag(At(p1), target);
  EXPECT_TRUE(feedbackShown);
  EXPECT_NEAR(view->ToClient(DevicePointOf(*p1)).x, target.x(), 2);
  EXPECT_NEAR(view->ToClient(DevicePointOf(*p1)).y, target.y(), 2);
  EXPECT_EQ(DevicePointOf(*p2).x - DevicePointOf(*p1).x, apart.x);
  EXPECT_EQ(DevicePointOf(*p2).y - DevicePointOf(*p1).y, apart.y);
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);
  EXPECT_FALSE(view->DataHelper().HasPending());

  const Location before = p1->position;
  const QPoint copyTarget = At(p1) + QPoint(40, 0);
  DropNextDragAt(copyTarget, Qt::ControlModifier);
  Drag(At(p1), copyTarget);
  // Three points and a copy of each of the two selected ones. The copies follow the originals, so
  // index 3 is the copy of P1, the point the drag took hold of.
  EXPECT_EQ(Net().GetPoints().size(), 5u);
  EXPECT_DOUBLE_EQ(p1->position.x, before.x);
  EXPECT_NEAR(view->ToClient(DevicePointOf(*Net().GetPoints()[3])).x, copyTarget.x(), 2);

  // Outside the drawing area nothing changes.
  DropNextDragAt({2, 2}, Qt::ControlModifier);
  Drag(At(p1), {2, 2});
  EXPECT_EQ(Net().GetPoints().size(), 5u);
  EXPECT_DOUBLE_EQ(p1->position.x, before.x);
}

// A name no number fits after: a copy of it is refused wherever the name
// is taken, with the program's message, and changes nothing; where the name
// is free the copy keeps it.
TEST_F(InteractionTest, ACopyWhoseNameCannotBeNumberedChangesNothing) {
  const CurrentDocumentScope current(&document);
  // Eight characters fill the whole length a short name may have, so even a single digit would not
  // fit behind it.
  Object* full = Add<Point>("ABCDEFGH", 40, 50);
  ASSERT_NE(Net().CreateObservation(139, s1, full), nullptr);
  document.ClearActionStacks();
  const ActionStack* undoStack = &document.GetUndoStack();
  const std::vector<std::uint8_t> before = SavedBytes(document);
  const std::string refusal = "No free name with the prefix 'ABCDEFGH' fits into 8 characters";

  // Ctrl-dragged, the mouse's events coming through the event loop.
  const QPoint from = At(full);
  const QPoint to = from + QPoint(40, 20);
  // Control is held for the drop alone; the posted mouse events carry no keys, so the copy is
  // decided when the drop arrives.
  DropNextDragAt(to, Qt::ControlModifier);
  service.expectMessageBox(IDOK);
  const auto post = [this](QEvent::Type type, QPoint at, Qt::MouseButton button) {
    // The buttons of a mouse event describe the state after it, so the left one is held during
    // press and moves but no longer at the release.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    // The event queue owns a posted event and deletes it after delivery, so it has to come from
    // new.
    QCoreApplication::postEvent(Viewport(), new QMouseEvent(type, at, Viewport()->mapToGlobal(at),
                                                            button, held, Qt::NoModifier));
  };
  post(QEvent::MouseButtonPress, from, Qt::LeftButton);
  post(QEvent::MouseMove, (from + to) / 2, Qt::NoButton);
  post(QEvent::MouseMove, to, Qt::NoButton);
  post(QEvent::MouseButtonRelease, to, Qt::LeftButton);
  // Nothing has reached the view until here; all four events, and the drag they start, run inside
  // this call.
  QCoreApplication::processEvents();
  ASSERT_EQ(service.messageBoxes().size(), 1u);
  EXPECT_EQ(service.messageBoxes()[0].text, refusal);
  EXPECT_EQ(SavedBytes(document), before);
  EXPECT_EQ(&document.GetUndoStack(), undoStack) << "the drop's bracket is closed";
  EXPECT_TRUE(document.GetUndoStack().IsEmpty());

  // Copied to the clipboard with its distance: pasted beside itself it is
  // refused the same way, the station and the distance with it.
  view->SelectItem(s1, false);
  view->SelectItem(full, false);
  view->OnCommand(command::editCopy);
  service.expectMessageBox(IDOK);
  view->OnCommand(command::editPaste);
  ASSERT_EQ(service.messageBoxes().size(), 2u);
  EXPECT_EQ(service.messageBoxes()[1].text, refusal);
  EXPECT_EQ(SavedBytes(document), before);
  EXPECT_TRUE(document.GetUndoStack().IsEmpty());
  EXPECT_TRUE(view->GetSelection().empty());

  // Once the original is gone the name is free: all of the paste joins as
  // one step, the copy under its own name.
  Net().RemoveObject(full);
  // Removing the original is itself a step, so the stack is emptied to leave the paste as the only
  // one.
  document.ClearActionStacks();
  const std::vector<std::uint8_t> withoutIt = SavedBytes(document);
  view->OnCommand(command::editPaste);
  // Still the two boxes from before: this paste went through without a message.
  EXPECT_EQ(service.messageBoxes().size(), 2u);
  ASSERT_NE(Net().FindByName("Point", "ABCDEFGH", 0), nullptr);
  EXPECT_EQ(Net().GetStations().size(), 3u);
  // The original distance went with its point, so this one is the pasted one, between the pasted
  // station and the pasted point.
  EXPECT_EQ(Net().GetDistances().size(), 1u);
  EXPECT_EQ(view->GetSelection().size(), 2u);
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);
  document.OnEditUndo();
  EXPECT_EQ(SavedBytes(document), withoutIt);
}

// The program's own names leave room for the number: the tenth station and
// every later one is placed, its default prefix shortened as needed.
TEST_F(InteractionTest, AThousandStationsArePlacedByClicks) {
  // The fixture's stations have to go, so that the list holds only placed ones and their numbers
  // run from 1.
  document.DeleteContents();
  view->OnCommand(command::newStation);
  for (int i = 0; i < 1000; ++i) {
    // Forty stations to a row, 5 pixels apart, and 25 rows 8 pixels apart: i = 41 gives (105,58),
    // the last one (295,242).
    const QPoint at(100 + 5 * (i % 40), 50 + 8 * (i / 40));
    QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, at);
  }
  EXPECT_EQ(service.messageBoxes().size(), 0u);
  EXPECT_EQ(view->GetMouseMode(), 133) << "Shift keeps the mode";
  Texts expected;
  for (int number = 1; number <= 1000; ++number) {
    const std::string digits = std::to_string(number);
    // The digits come first and the prefix gets what is left of eight characters, at most its own
    // seven: 9 gives Station9, 10 leaves six letters and gives Statio10, 1000 leaves four.
    const std::size_t room = std::min<std::size_t>(7, 8 - digits.size());
    expected.push_back(std::string("Station").substr(0, room) + digits);
  }
  Texts names;
  for (const VeskItem* station : Net().GetStations()) names.push_back(station->GetShortName());
  EXPECT_EQ(names, expected);
  // Stops the test before the fixed indexes below could reach past the end of a shorter list.
  ASSERT_EQ(names.size(), 1000u);
  EXPECT_EQ(names[9], "Statio10");
  EXPECT_EQ(names[99], "Stati100");
  EXPECT_EQ(names[999], "Stat1000");
}

TEST_F(InteractionTest, AFailedCalculationChangesNothing) {
  view->OnCommand(command::newDistance);
  Click(s1);
  document.SetModifiedFlag(false);
  // A failure must leave a half-made distance alone: mode, pick and modified flag stay. Only the
  // success reported further down ends the mode.
  view->OnCalculationFinished(false);
  EXPECT_EQ(view->GetMouseMode(), 139);
  EXPECT_EQ(view->PickedObjects().size(), 1u);
  EXPECT_FALSE(document.IsModified());
  view->OnCalculationFinished(true);
  EXPECT_EQ(view->GetMouseMode(), CVeskView::modeSelect);
}

// Counts its calls; adjusts nothing.
class CountingCalculation : public Calculation {
public:
  // Keeps a reference, so the counter must outlive each calculation that is still run.
  explicit CountingCalculation(int& calls) : calls_(calls) {}
  bool Calculate(Network&, const ParameterBlock&, const std::atomic<bool>&) override {
    ++calls_;
    return true;
  }

private:
  int& calls_;
};

TEST_F(InteractionTest, CalculateSwitchesAutomaticCalculationOnAndRuns) {
  int calls = 0;
  SetCalculationFactory([&calls] { return std::make_unique<CountingCalculation>(calls); });
  *CVeskDoc::GetThreadedCalculation() = 0;
  // Has to follow the factory's setting, because the document's calculation is made from it here.
  // Threading is turned off before, so the count can be read as soon as the command returns.
  document.CreateCalculation();
  PlayGround& frame = *document.GetPlayGround();
  frame.showEllipses = 0;
  document.ClearActionStacks();
  view->OnCommand(command::calculate);
  EXPECT_TRUE(Checked(command::calculate));
  EXPECT_EQ(frame.showEllipses, 1);
  EXPECT_EQ(calls, 1);
  // The second command only switches the automatic calculation off; the count stays at one.
  view->OnCommand(command::calculate);
  EXPECT_FALSE(Checked(command::calculate));
  EXPECT_EQ(calls, 1);
  // The factory holds a reference to a local of this test, so it must not stay registered once the
  // test returns.
  SetCalculationFactory({});
}

TEST_F(InteractionTest, DeleteAsksAndRemovesTheSelectionAsOneStep) {
  Net().CreateObservation(139, s1, p1);
  document.ClearActionStacks();
  view->SelectItem(s1, false);
  service.expectMessageBox(IDCANCEL);
  // Cancelled, so S1 is neither removed nor deselected; adding P1 below makes a selection of two.
  view->DeleteSelection();
  EXPECT_EQ(Net().GetAllObjects().size(), 5u);
  view->SelectItem(p1, false);
  service.expectMessageBox(IDOK);
  view->DeleteSelection();
  EXPECT_EQ(Net().GetAllObjects().size(), 3u);
  EXPECT_TRUE(view->GetSelection().empty());
  // The distance goes along with its ends, and all three removals are undone together.
  EXPECT_EQ(document.GetUndoStack().GetCount(), 1u);
}

}  // namespace
}  // namespace vesk::test
