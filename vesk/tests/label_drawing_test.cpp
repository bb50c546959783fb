/*
 * Draws labels, text and inverted items onto a 400 by 300 image and judges the result by its
 * pixels. Drawing goes through the device context into the painter, and each test ends the painter
 * before it reads the image. Text is tested by the bounds of its ink or by its colour cast, since
 * exact glyph pixels depend on the font. The program has its own main because Qt must be set up
 * before text is drawn.
 */
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Location.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/model/painting/InterfaceHelpers.h"

namespace vesk::test {
namespace {

// A current document whose plan maps world (x, y) to device (4x + 40, 2040 - 4y).
class LabelDrawingTest : public ModelTest {
protected:
  LabelDrawingTest() {
    document.document.GetPlayGround()->SetDeviceResolution(dc);
    at.SetXYZ(25, 490, 0);  // device (140, 80)
  }
  DocumentInMode document{CVeskDoc::modeNormal};
  Canvas canvas{400, 300};
  // These refer into canvas and must stay declared after it, as members are initialised in
  // declaration order.
  QImage& image = canvas.image;
  QPainter& painter = canvas.painter;
  DeviceContext& dc = canvas.dc;
  Location at;
};

TEST_F(LabelDrawingTest, LabelIsARedCrossWithTheCoordinatesBelowRight) {
  at.DrawLabel(dc, 0);
  painter.end();
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(image.pixel(138, 80), red);
  EXPECT_EQ(image.pixel(140, 78), red);
  EXPECT_NE(image.pixel(140, 76), red);
  // The text starts 2 units right of and below the point.
  QImage text = image.copy(142, 82, 258, 218);
  // The bounds are relative to the cut-out, whose origin is (142, 82): a left edge below 5 means
  // that the ink begins before x = 147.
  const Rect ink = InkBounds(text);
  EXPECT_FALSE(ink.IsEmpty());
  EXPECT_LT(ink.left, 5);
  EXPECT_GT(ink.right, 60);  // "( 25.000 ; 490.000 )" is wide
  image.setPixel(140, 80, qRgb(255, 255, 255));
  for (int y = 0; y < 76; ++y)
    for (int x = 0; x < 400; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST_F(LabelDrawingTest, TickLabelsSitAboveAndBesideThePoint) {
  at.DrawHorzTickLabel(dc, 0, 12);
  painter.end();
  Rect horizontal = InkBounds(image);
  ASSERT_FALSE(horizontal.IsEmpty());
  EXPECT_LE(horizontal.bottom, 80 - 12);  // above the point by the offset
  EXPECT_LT(horizontal.left, 140);   // a quarter of "25.000" left of it
  EXPECT_GT(horizontal.right, 140);

  // The image is cleared and the painter begun again, or the first label's ink would count in the
  // second label's bounds.
  image.fill(Qt::white);
  painter.begin(&image);
  at.DrawVertTickLabel(dc, 0, 20);
  painter.end();
  const Rect vertical = InkBounds(image);
  ASSERT_FALSE(vertical.IsEmpty());
  EXPECT_GE(vertical.left, 160);  // right of the offset
  EXPECT_LT(vertical.top, 80);    // about the point's height
  EXPECT_GT(vertical.bottom, 80);
}

TEST_F(LabelDrawingTest, TextHelpersLeaveTheContextsFontAndColour) {
  LogFont own;
  own.height = -30;
  dc.SelectFont(own);
  dc.SetTextColor(Rgb(0, 0, 255));
  const LogFont small{-10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans"};
  DrawTextWithFont(dc, 10, 10, "X", &small, Rgb(0, 128, 0), 1.0);
  // SelectFont and SetTextColor return what was in place before, so these calls show what
  // DrawTextWithFont left behind.
  EXPECT_EQ(dc.SelectFont(own), own);
  EXPECT_EQ(dc.SetTextColor(0), Rgb(0, 0, 255));
  painter.end();
  bool green = false;  // text pixels are blended, so look for a green cast
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) {
      const QRgb p = image.pixel(x, y);
      green |= qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
    }
  EXPECT_TRUE(green);
}

TEST_F(LabelDrawingTest, InvertedDrawingInvertsWhatIsUnderTheItem) {
  TestItem item;
  item.DrawAt(dc, 10, 10, 0);
  // Inverting twice restores the background, so (15, 30) ends up white again while (15, 20),
  // inverted once, is black.
  item.DrawInverted(dc, 10, 20, 0);
  item.DrawInverted(dc, 10, 30, 0);
  item.DrawInverted(dc, 10, 30, 0);
  painter.end();
  EXPECT_EQ(image.pixel(15, 10), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(15, 20), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(15, 30), qRgb(255, 255, 255));
}

}  // namespace
}  // namespace vesk::test

int main(int argc, char** argv) {
  // Must exist before the tests run and until they end, as Qt needs it for fonts. It also takes
  // Qt's own options out of argc and argv before GoogleTest reads them.
  QGuiApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
