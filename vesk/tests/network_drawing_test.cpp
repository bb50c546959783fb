/*
 * Renders a small network into images and compares them, and checks the pixel geometry that
 * alignment and device extents depend on. The fixture fixes frame and resolution first, then
 * places three objects, so the tests can reckon in pixels. Each drawing goes onto a fresh canvas,
 * which lets two images be compared directly while display settings and flags are changed between
 * them.
 */
#include <memory>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/ObservationClasses.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"

namespace vesk::test {
namespace {

// Frame 0..100 on X and Y at 4 pixels per millimetre: a unit is 4 pixels
// and the content area starts at (40, 40).
class NetworkDrawingTest : public ModelTest {
 protected:
  NetworkDrawingTest() {
    Frame().boundary[0] = {0, 100, 0};
    Frame().boundary[1] = {0, 100, 0};
    // The temporary canvas lives until the end of this statement, long enough for the frame to
    // take the resolution from its device context.
    Frame().SetDeviceResolution(Canvas(10, 10).dc);
    a = Add(std::make_unique<Station>(), "A", 10, 10);
    c = Add(std::make_unique<Point>(), "C", 14, 90);
    b = Add(std::make_unique<Point>(), "B", 90, 90);
  }
  Object* Add(std::unique_ptr<Object> object, const char* name, double x, double y) {
    object->SetName(name, 3);
    object->position.SetXYZ(x, y, 0);
    return network.AddObject(std::move(object), 1);
  }
  PlayGround& Frame() { return *current.document.GetPlayGround(); }
  template <class Draw>
  QImage Drawn(Draw draw) {
    Canvas canvas(500, 500);
    draw(canvas.dc);
    return canvas.Finish();
  }

  DocumentInMode current{CVeskDoc::modeNormal};
  Network& network = current.document.GetNetwork();
  Object* a = nullptr;
  Object* b = nullptr;
  Object* c = nullptr;
};

TEST_F(NetworkDrawingTest, ADirectionDistanceIsDrawnAsWhatTheFiltersShow) {
  auto* pair = static_cast<DirectionDistance*>(network.AddObservation(
      std::make_unique<DirectionDistance>(std::make_unique<Direction>(a, b),
                                          std::make_unique<Distance>(a, b)),
      0));
  ASSERT_NE(pair, nullptr);
  const auto drawPair = [&](DeviceContext& dc) { network.DrawObservation(dc, *pair, 0, false); };
  const QImage direction = Drawn([&](DeviceContext& dc) { pair->GetDirection()->Draw(dc, 0, 0); });
  const QImage distance = Drawn([&](DeviceContext& dc) { pair->GetDistance()->Draw(dc, 0, 0); });
  // Without this difference the comparisons below could not tell which part of the pair was drawn.
  ASSERT_NE(direction, distance);

  const QImage both = Drawn(drawPair);
  EXPECT_NE(both, direction);
  EXPECT_NE(both, distance);
  EXPECT_GT(InkPixels(both), 0);
  Frame().showDistances = 0;
  EXPECT_EQ(Drawn(drawPair), direction);
  Frame().showDistances = 1;
  Frame().showDirections = 0;
  EXPECT_EQ(Drawn(drawPair), distance);

  EXPECT_NE(Drawn([&](DeviceContext& dc) { network.DrawObservation(dc, *pair, 0, true); }), distance)
      << "a highlighted line has its own pen";
  // The distance filter is still on here, so an empty image shows that the item's own flag
  // overrides the filters.
  pair->flags &= ~VeskItem::flagShown;
  EXPECT_EQ(InkPixels(Drawn(drawPair)), 0);
}

TEST_F(NetworkDrawingTest, NeighboursWithinTheRectangleAlignAndBoundTheExtent) {
  Location location(a->position);
  location.SetXYZ(11, 50, 0);
  // 5 units either side of the location, the whole height.
  network.AlignToNeighbours(0, 0, location, Rect{-20, -400, 21, 400}, true);
  // At 4 pixels a unit the rectangle reaches from x = 6 to about 16 around the location at 11. A
  // at 10 and C at 14 fall inside, B at 90 does not, and (10 + 14) / 2 = 12.
  EXPECT_DOUBLE_EQ(location.x, 12.0) << "the mean of A and C, without B";
  EXPECT_DOUBLE_EQ(location.y, 50.0);
  location.SetXYZ(50, 50, 0);
  network.AlignToNeighbours(0, 0, location, Rect{-20, -20, 21, 21}, true);
  EXPECT_DOUBLE_EQ(location.x, 50.0) << "no neighbour leaves it";

  // With the content area starting at 40, A lies at x = 40 + 10 * 4 = 80 and C at 96, both left of
  // 150, while B lies at 400. The extent must therefore be the union of two symbols.
  const Rect left{0, 0, 150, 500};
  const Rect extent = network.GetDeviceExtent(0, left, 0);
  const DevicePoint atA = a->position.ToDevice(0, 1);
  const DevicePoint atC = c->position.ToDevice(0, 1);
  const Rect symbolA = a->GetSymbolRect(atA.x, atA.y, 4.0);
  const Rect symbolC = c->GetSymbolRect(atC.x, atC.y, 4.0);
  EXPECT_EQ(extent, (Rect{std::min(symbolA.left, symbolC.left), std::min(symbolA.top, symbolC.top),
                          std::max(symbolA.right, symbolC.right),
                          std::max(symbolA.bottom, symbolC.bottom)}));
  EXPECT_TRUE(network.GetDeviceExtent(0, Rect{300, 0, 301, 1}, 0).IsEmpty());
}

}  // namespace
}  // namespace vesk::test
