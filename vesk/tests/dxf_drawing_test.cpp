/*
 * Draws elements of a document's drawing into an image and checks where ink appears. Add puts an
 * element into the current document's drawing, and Plan paints that drawing on a fresh canvas.
 * Expected pixels come from the frame's own ToDevice, so the frame needs its boundaries and
 * resolution before a test draws.
 */
#include <memory>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfElement.h"
#include "vesk/model/drawing/DxfVocabulary.h"

namespace vesk::test {
namespace {

// The plan of a frame 0..100 at 4 pixels a unit, as a plan view draws the
// drawing under its network.
class DxfDrawingTest : public ModelTest {
protected:
  DxfDrawingTest() {
    Frame().boundary[0] = {0, 100, 0};
    Frame().boundary[1] = {0, 100, 0};
    Frame().SetDeviceResolution(Canvas(10, 10).dc);
  }
  PlayGround& Frame() { return *current.document.GetPlayGround(); }
  // The element's position is the staging place: StoreVertex(i) takes the vertex from it, so the
  // coordinates must be set before each call. The drawing owns the element afterwards.
  DxfElement& Add(int type, std::initializer_list<DxfVertex> vertices) {
    auto element = std::make_unique<DxfElement>(type);
    int i = 0;
    for (const DxfVertex& vertex : vertices) {
      element->position.x = vertex.x;
      element->position.y = vertex.y;
      element->position.z = vertex.z;
      element->StoreVertex(i++);
    }
    return static_cast<DxfElement&>(*current.document.GetDrawing().AddElement(std::move(element)));
  }
  QImage Plan() {
    Canvas canvas(500, 500);
    current.document.GetDrawing().Draw(canvas.dc, 0);
    return canvas.Finish();
  }

  DocumentInMode current{CVeskDoc::modeNormal};
};

TEST_F(DxfDrawingTest, ALineShowsItsPixelsBetweenItsEnds) {
  Add(dxfLine, {{10, 20, 0}, {60, 20, 0}});
  const QImage plan = Plan();
  const DevicePoint from = Frame().ToDevice(10, 20, 0);
  const DevicePoint to = Frame().ToDevice(60, 20, 0);
  const Rect ink = InkBounds(plan);
  EXPECT_EQ(ink.left, from.x);
  EXPECT_EQ(ink.top, from.y);
  // The bounds exclude their right edge, so to.x means the end pixel is left out and to.x + 1 that
  // it is painted; both pass.
  EXPECT_GE(ink.right, to.x);
  EXPECT_LE(ink.right, to.x + 1);
  EXPECT_EQ(ink.bottom - ink.top, 1) << "one pixel wide";
  for (int x = from.x; x < to.x; x += 7) EXPECT_NE(plan.pixel(x, from.y), qRgb(255, 255, 255)) << x;
}

TEST_F(DxfDrawingTest, ACircleStaysInItsBoxAndShapelessElementsDrawNothing) {
  DxfElement& circle = Add(dxfCircle, {{50, 50, 0}, {10, 0, 360}});
  // Device Y runs downward, so the box has its top below its bottom until it is normalized.
  const Rect box = circle.GetBoundingRect(0).Normalized();
  const Rect ink = InkBounds(Plan());
  EXPECT_GE(ink.left, box.left - 1);
  EXPECT_LE(ink.right, box.right + 1);
  EXPECT_GE(ink.top, box.top - 1);
  EXPECT_LE(ink.bottom, box.bottom + 1);
  EXPECT_GT(ink.right - ink.left, 70) << "the whole circle, 80 pixels across";

  current.document.GetDrawing().RemoveElement(&circle);
  // A line needs two vertices and an arc its radius entry; the vertex type draws nothing even with
  // two points.
  Add(dxfLine, {{10, 20, 0}});
  Add(dxfArc, {{50, 50, 0}});
  Add(dxfVertex, {{30, 30, 0}, {40, 40, 0}});
  EXPECT_EQ(InkPixels(Plan()), 0);
}

TEST_F(DxfDrawingTest, AnElementDrawnAtAPointStartsThere) {
  DxfElement& line = Add(dxfLine, {{10, 20, 0}, {60, 20, 0}});
  Canvas canvas(500, 500);
  // 50 units are 200 pixels here, so the line runs from 100 to about 300.
  line.DrawAt(canvas.dc, 100, 300, 0);
  const Rect ink = InkBounds(canvas.Finish());
  EXPECT_EQ(ink.left, 100);
  EXPECT_EQ(ink.top, 300);
  EXPECT_GE(ink.right, 300);
}

TEST_F(DxfDrawingTest, ALocatedElementIsMarkedWhileItsMarkLasts) {
  DxfElement& line = Add(dxfLine, {{10, 20, 0}, {60, 40, 0}});
  line.locateMark = 1;
  Canvas canvas(500, 500);
  // Drawing the marks uses one up: locateMark goes from 1 to 0.
  current.document.GetDrawing().DrawMarked(canvas.dc, 0);
  EXPECT_EQ(line.locateMark, 0);
  EXPECT_NE(line.tracker.style & RectTracker::resizeOutside, 0u);
  EXPECT_GT(InkPixels(canvas.Finish()), 0) << "the tracker with its handles";
  DeviceContext measuring;
  line.Highlight(measuring, 0, false);
  EXPECT_EQ(line.tracker.style & RectTracker::resizeOutside, 0u);
}

}  // namespace
}  // namespace vesk::test
