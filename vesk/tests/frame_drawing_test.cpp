#include <cstdlib>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"

namespace vesk::test {
namespace {

// The current document's frame over 0..100 on X and Y at 4 pixels per
// millimetre: its content area runs from (40, 40) to (440, 440).
class FrameDrawingTest : public ModelTest {
protected:
  FrameDrawingTest() {
    Frame().boundary[0] = {0, 100, 0};
    Frame().boundary[1] = {0, 100, 0};
    Frame().SetDeviceResolution(canvas.dc);
  }
  PlayGround& Frame() { return *document.document.GetPlayGround(); }
  bool Ink(int x, int y) { return canvas.image.pixel(x, y) != qRgb(255, 255, 255); }

  DocumentInMode document{CVeskDoc::modeNormal};
  Canvas canvas{500, 500};
};

TEST_F(FrameDrawingTest, OnScreenTheFrameOutlinesTheContentArea) {
  Frame().DrawFrame(canvas.dc, 0);
  EXPECT_EQ(InkBounds(canvas.Finish()), (Rect{40, 40, 441, 441}));
  EXPECT_FALSE(Ink(120, 420));  // no ticks
}

TEST_F(FrameDrawingTest, PrintingWithTickMarksDrawsTicksInwardAndLabels) {
  canvas.dc.SetPrinting(true);
  Frame().DrawFrame(canvas.dc, 0);
  canvas.Finish();
  // Tick length 3 x 3 x image size factor 4 = 36, at X = 20 (device 120) and
  // Y = 20 (device 360).
  EXPECT_TRUE(Ink(120, 420));
  EXPECT_TRUE(Ink(120, 60));
  EXPECT_FALSE(Ink(120, 400));
  EXPECT_TRUE(Ink(60, 360));
  EXPECT_TRUE(Ink(420, 360));
  EXPECT_EQ(InkBounds(canvas.image), (Rect{40, 40, 441, 441}));

  Canvas plain(500, 500);
  plain.dc.SetPrinting(true);
  Frame().tickMarks = 0;
  Frame().DrawFrame(plain.dc, 0);
  EXPECT_LT(InkPixels(plain.Finish()), InkPixels(canvas.image));
}

TEST_F(FrameDrawingTest, TheBottomTicksRunClearOfTheirLabels) {
  canvas.dc.SetPrinting(true);
  Frame().DrawFrame(canvas.dc, 0);
  canvas.Finish();
  // Beside each bottom tick (X = 20 to 80, 36 long), up to its end, only the
  // tick; its label stands above it.
  for (const int tick : {120, 200, 280, 360}) {
    ASSERT_TRUE(Ink(tick, 420)) << tick;
    for (int y = 404; y < 439; ++y)
      for (int x = tick - 15; x <= tick + 40; ++x) {
        if (std::abs(x - tick) > 1) {
          ASSERT_FALSE(Ink(x, y)) << x << "," << y;
        }
      }
    EXPECT_GT(InkPixels(canvas.image.copy(tick - 15, 340, 55, 64)), 20) << "the label of " << tick;
  }
}

}  // namespace
}  // namespace vesk::test
