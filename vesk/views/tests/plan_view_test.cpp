/*
 * Renders the plan view into images and counts pixels of known colours at the places where the
 * view's own mapping puts each object. The fixture puts a station and a point with known ellipses
 * into the document; tests then change the play ground's switches by command or directly, and
 * compare the next picture with an earlier one. Other tests leave the pixels aside and check undo,
 * the position pane, locating, scrolling and the change of plane.
 */
#include <QScrollBar>
#include <QTest>
#include <cmath>
#include <cstdio>

#include "ViewTesting.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"

namespace vesk::test {
namespace {

constexpr QRgb symbolGreen = 0x00FF00;  // the station's tripod
constexpr QRgb symbolRed = 0xFF0000;    // the point's ring
constexpr QRgb ellipseMagenta = 0xFF00FF;
constexpr QRgb black = 0x000000;

class PlanViewTest : public ViewTest {
protected:
  PlanViewTest() {
    PlayGround& frame = Frame();
    frame.showNames = 0;
    frame.showEllipses = 1;
    frame.ellipseScale = 1000.0;
    frame.ellipseColour = Rgb(255, 0, 255);
    station = Add<Station>("S1", 20, 60);
    point = Add<Point>("P1", 60, 70);
    for (Object* object : {station, point}) {
      object->ellipses.major[0] = 0.005;
      object->ellipses.minor[0] = 0.002;
      // MajorAxisEndsDrawn looks for ink left and right of the centre, so the angle has to keep
      // the major axis horizontal in the picture.
      object->ellipses.phi[0] = 0.0;
    }
    view->InvalidateView();
  }
  PlayGround& Frame() { return *document.GetPlayGround(); }
  QImage Picture() { return view->Picture(); }
  // The symbol's rectangle in the picture.
  QRect SymbolArea(const Object& object) {
    const QPoint at = ClientPointOf(*view, object);
    const Rect r = object.GetSymbolRect(at.x(), at.y(), 1.0);
    return {r.left, r.top, r.right - r.left, r.bottom - r.top};
  }
  // Ellipse ink within a pixel of both ends of the object's major axis.
  bool MajorAxisEndsDrawn(const QImage& picture, const Object& object) {
    const QPoint at = ClientPointOf(*view, object);
    const double perMetre = Frame().ellipseScale * Frame().GetPixelsPerMm().x;
    // The half axis in pixels: 0.005 times the ellipse scale of 1000 is 5 mm in the picture, so 4
    // pixels per mm would give 20. The cast drops a fraction, which the 3 by 3 box below absorbs.
    const int half = static_cast<int>(object.ellipses.major[0] * perMetre);
    for (const int dx : {-half, half}) {
      if (CountColour(picture, QRect(at.x() + dx - 1, at.y() - 1, 3, 3), ellipseMagenta) == 0)
        return false;
    }
    return true;
  }
  void Run(unsigned id) { view->OnCommand(id); }

  Object* station = nullptr;
  Object* point = nullptr;
};

TEST_F(PlanViewTest, ObjectsShowTheirMarkersAndEllipsesAsTheFilterSays) {
  const QImage shown = Picture();
  EXPECT_GT(CountColour(shown, SymbolArea(*station), symbolGreen), 0);
  EXPECT_GT(CountColour(shown, SymbolArea(*point), symbolRed), 0);
  EXPECT_TRUE(MajorAxisEndsDrawn(shown, *station));
  EXPECT_TRUE(MajorAxisEndsDrawn(shown, *point));

  Run(command::showObjects);
  EXPECT_EQ(Frame().showPoints, 0) << "objects off takes points along";
  const QImage withoutObjects = Picture();
  EXPECT_EQ(CountColour(withoutObjects, SymbolArea(*station), symbolGreen), 0);
  EXPECT_EQ(CountColour(withoutObjects, SymbolArea(*point), symbolRed), 0);
  EXPECT_TRUE(MajorAxisEndsDrawn(withoutObjects, *point));

  // Set by hand before the command to prove that the command leaves this switch alone. The test
  // adds nothing to the drawing, so the picture can still equal the first one.
  Frame().showDrawing = 0;
  Run(command::noFilter);
  EXPECT_EQ(Frame().showObjects, 1);
  EXPECT_EQ(Frame().showDrawing, 0) << "no filter keeps the drawing switch";
  EXPECT_EQ(Picture(), shown);

  Run(command::showEllipses);
  const QImage withoutEllipses = Picture();
  EXPECT_FALSE(MajorAxisEndsDrawn(withoutEllipses, *station));
  EXPECT_FALSE(MajorAxisEndsDrawn(withoutEllipses, *point));
  EXPECT_GT(CountColour(withoutEllipses, SymbolArea(*station), symbolGreen), 0);
}

TEST_F(PlanViewTest, TheDrawingLiesUnderTheNetworkAsTheFilterSays) {
  const CurrentDocumentScope current(&document);
  auto made = std::make_unique<DxfElement>(dxfLine);
  for (const auto& [i, x] : {std::pair{0, 10.0}, std::pair{1, 90.0}}) {
    made->position.SetXYZ(x, 40.0, 0.0);
    // StoreVertex takes the position set just before it, so the two rounds give a line from (10,
    // 40) to (90, 40).
    made->StoreVertex(i);
  }
  VeskItem* line = document.GetDrawing().AddElement(std::move(made));
  ASSERT_NE(line, nullptr);
  Object* onLine = Add<Point>("ON", 50, 40);
  view->InvalidateView();
  const auto client = [this](double x, double y) {
    const DevicePoint c = view->ToClient(Frame().ToDevice(x, y, 0));
    return QPoint(c.x, c.y);
  };
  // Where the line maps, and just above its end, where a handle would be.
  const auto lineInk = [&](const QImage& picture) {
    int inked = 0;
    // The samples lie at 15, 18 and so on up to 42, which makes the ten expected below. Stopping
    // before 45 keeps them clear of the point at 50.
    for (double x = 15; x < 45; x += 3) inked += CountColour(picture, QRect(client(x, 40), QSize(1, 1)), black);
    return inked;
  };
  const QRect aboveEnd(client(90, 40) - QPoint(0, 2), QSize(1, 1));

  const QImage shown = Picture();
  EXPECT_EQ(lineInk(shown), 10);
  EXPECT_EQ(CountColour(shown, aboveEnd, black), 0) << "no handles unless selected";
  EXPECT_EQ(CountColour(shown, QRect(ClientPointOf(*view, *onLine), QSize(1, 1)), symbolRed), 1)
      << "objects are drawn over the drawing";

  view->SetSelection({line});
  EXPECT_EQ(CountColour(Picture(), aboveEnd, black), 1) << "a selected element shows its handles";
  view->SetSelection({});

  line->locateMark = 1;
  view->InvalidateView();
  EXPECT_EQ(CountColour(Picture(), aboveEnd, symbolRed), 1) << "a located element once shows red handles";
  // The mark is not reset by hand: the picture taken just before has used it up, so a fresh
  // drawing must match the plain one again.
  view->InvalidateView();
  EXPECT_EQ(Picture(), shown);

  Frame().showDrawing = 0;
  view->InvalidateView();
  EXPECT_EQ(lineInk(Picture()), 0);
}

TEST_F(PlanViewTest, EachDisplaySwitchIsUndoneAndMarksTheDocument) {
  using B = ParameterBlock;
  const struct {
    unsigned id;
    int B::*flag;
  } switches[] = {{command::showNames, &B::showNames},
                  {command::abbreviatedNames, &B::abbreviatedNames},
                  {command::showEllipses, &B::showEllipses},
                  {command::showRelEllipses, &B::showRelEllipses},
                  {command::showObjects, &B::showObjects},
                  {command::showPoints, &B::showPoints},
                  {command::showDirections, &B::showDirections},
                  {command::showDistances, &B::showDistances},
                  {command::showHeightDiffs, &B::showHeightDiffs},
                  {command::showRelations, &B::showRelations}};
  // The undo at the end of a round puts the flag back before the next entry. The fixture has names
  // off and ellipses on, so the flip is tried in both directions.
  for (const auto& entry : switches) {
    SCOPED_TRACE(entry.id);
    document.SetModifiedFlag(false);
    const int before = Frame().*entry.flag;
    CommandState state(entry.id);
    view->OnUpdateCommand(state);
    EXPECT_EQ(state.Check(), std::optional<bool>(before != 0));
    Run(entry.id);
    EXPECT_EQ(Frame().*entry.flag, before != 0 ? 0 : 1);
    EXPECT_TRUE(document.IsModified());
    document.OnEditUndo();
    EXPECT_EQ(Frame().*entry.flag, before);
  }
}

TEST_F(PlanViewTest, ThePositionPaneShowsTheCursorLocation) {
  // Numbers are rounded to three decimals and right-aligned in eight columns, with a semicolon and
  // a blank between them: 12.3456 becomes 12.346 behind two blanks.
  EXPECT_EQ(PositionPaneText(12.3456, 7.8), "  12.346;    7.800");
  const QPoint at = ClientPointOf(*view, *point);
  QTest::mouseMove(view->viewport(), at);
  // The pixel under the mouse holds the point to within a pixel's width.
  const DPoint scale = Frame().GetDeviceScale(0);
  // A pixel covers the inverse of the scale in plan units, 0.25 at a scale of 4. The sign is
  // dropped because a tolerance must be positive.
  const DPoint pixel{1.0 / std::abs(scale.x), 1.0 / std::abs(scale.y)};
  double h = 0.0;
  double v = 0.0;
  // Both numbers must have been read, or h and v would keep their zeros and the comparisons below
  // would say nothing about the pane.
  ASSERT_EQ(std::sscanf(host.panes[command::paneCoordinates].c_str(), "%lf; %lf", &h, &v), 2);
  EXPECT_NEAR(h, 60.0, pixel.x);
  EXPECT_NEAR(v, 70.0, pixel.y);
  const DevicePoint back = view->GetCursorDevicePoint();
  const DevicePoint logical = view->ToLogical({at.x(), at.y()});
  EXPECT_LE(std::abs(back.x - logical.x) + std::abs(back.y - logical.y), 2);

  *view->GetDisplayOptions() = 1;
  // With the option at 1 the pane shows the mouse's logical coordinates in place of the plan ones.
  // Moving on by one pixel makes a new mouse event, hence logical.x + 1.
  QTest::mouseMove(view->viewport(), at + QPoint(1, 0));
  EXPECT_EQ(host.panes[command::paneCoordinates], PositionPaneText(logical.x + 1, logical.y));
}

TEST_F(PlanViewTest, LocatingAnObservationShowsItsEndsInTurn) {
  Observation* distance =
      document.GetNetwork().AddObservation(std::make_unique<Distance>(station, point), 0);
  ASSERT_NE(distance, nullptr);
  // Locating moves the object shown to the end of the object list, so the last entry tells which
  // end had its turn.
  const auto last = [this] { return document.GetNetwork().GetAllObjects().back(); };
  for (Object* expected : {station, point, station}) {
    // The station comes round twice; without the reset its mark from the first round could satisfy
    // the check in the third.
    expected->locateMark = 0;
    view->LocateItem(*distance);
    EXPECT_EQ(last(), expected);
    EXPECT_EQ(expected->locateMark, 1);
  }
}

TEST_F(PlanViewTest, LocatingScrollsAnObjectIntoViewWithItsMargin) {
  Frame().SetPlaneScale(4.0, 4.0, 0);
  view->UpdateScrollSizes();
  Object* far = Add<Point>("FAR", 95, 5);
  view->LocateItem(*far);
  const QPoint at = ClientPointOf(*view, *far);
  EXPECT_TRUE(view->viewport()->rect().adjusted(20, 20, -20, -20).contains(at)) << at.x() << "," << at.y();
  const DevicePoint scrolled = view->ScrollPosition();
  view->LocateItem(*far);
  EXPECT_EQ(view->ScrollPosition(), scrolled) << "a shown object does not scroll";
}

TEST_F(PlanViewTest, PlanSidePlanKeepsTheScaleOfEachScreenAxis) {
  Frame().axisZoom[0] = 2.0;
  Frame().axisZoom[1] = 3.0;
  // Three different zooms make a mix-up of axes visible: 1.5 must turn up in none of the scales
  // below, which stay at (2, 3) in planes 1, 0 and 2.
  Frame().axisZoom[2] = 1.5;
  view->SetViewPlane(1);
  EXPECT_EQ(view->GetPlane(), 1);
  EXPECT_EQ(Frame().GetPlaneScale(1), (DPoint{2.0, 3.0}));
  view->SetViewPlane(0);
  EXPECT_EQ(Frame().GetPlaneScale(0), (DPoint{2.0, 3.0}));

  view->SetViewPlane(2);
  EXPECT_EQ(Frame().GetPlaneScale(2), (DPoint{2.0, 3.0})) << "each axis keeps its own scale";
  view->OnCommand(command::planeCycle);
  EXPECT_EQ(view->GetPlane(), 0);
}

TEST_F(PlanViewTest, EveryViewRepaintsItsWholePictureAfterACalculation) {
  const std::unique_ptr<CVeskView> second = NewView();
  const QImage before = second->Picture();
  // Guards against two blank pictures comparing equal. SymbolArea maps through the first view, so
  // this relies on both views placing the point alike.
  ASSERT_GT(CountColour(before, SymbolArea(*point), symbolRed), 0);
  document.UpdateViews(false, CVeskDoc::hintCalculated, nullptr);
  EXPECT_EQ(second->Picture(), before);
  EXPECT_EQ(view->Picture(), before);
}

TEST_F(PlanViewTest, AScrolledPictureMatchesAWholeDrawing) {
  PlayGround& frame = Frame();
  frame.showNames = 1;
  frame.showRelEllipses = 1;
  frame.SetPlaneScale(3.0, 3.0, 0);
  // 37 and 53 share no factor with 90, so the 40 points differ from one another in x and in y: i =
  // 3 gives (26, 74). Their major axes run from 0 to 0.04.
  for (int i = 0; i < 40; ++i)
    Add<Point>("Q" + std::to_string(i), 5 + (i * 37) % 90, 5 + (i * 53) % 90)->ellipses.major[0] =
        0.01 * (i % 5);
  const ItemList& objects = document.GetNetwork().GetAllObjects();
  for (std::size_t i = 1; i + 1 < objects.size(); i += 3) {
    document.GetNetwork().AddObservation(std::make_unique<Distance>(objects[0], objects[i]), 0);
    document.GetNetwork().AddObservation(std::make_unique<Direction>(objects[0], objects[i]), 0);
  }
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->UpdateScrollSizes();
  view->Picture();
  for (const QPoint step : {QPoint(37, 23), QPoint(-11, 45), QPoint(120, -7), QPoint(0, -300)}) {
    SCOPED_TRACE(testing::Message() << step.x() << "," << step.y());
    // setValue stays within the bar's range, so a long step such as 300 upwards may stop short at
    // the top.
    view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + step.x());
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + step.y());
    const QImage scrolled = view->Picture();
    view->InvalidateView();
    const QImage whole = view->Picture();
    ASSERT_EQ(scrolled.size(), whole.size());
    // Lines cut at a strip's edge may step a pixel differently there.
    EXPECT_LT(DifferingPixels(scrolled, whole), whole.width() * whole.height() / 500);
  }
}

}  // namespace
}  // namespace vesk::test
