#include <QImage>
#include <QPainter>

#include "ModelTesting.h"
#include "vesk/model/DeviceContext.h"
#include "vesk/model/ErrorEllipses.h"
#include "vesk/model/PlayGround.h"
#include "vesk/model/Point.h"

namespace vesk::test {
namespace {

int InkPixels(const QImage& image) {
  int ink = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) ink += image.pixel(x, y) != qRgb(255, 255, 255);
  return ink;
}

// A current document at 4 pixels per millimetre, an ellipse scale of 1000.
class SymbolDrawingTest : public ModelTest {
 protected:
  SymbolDrawingTest()
      : image(200, 200, QImage::Format_RGB32), painter(&image), dc(&painter, 4 * 25.4, 4 * 25.4) {
    image.fill(Qt::white);
    document.document.GetPlayGround()->SetDeviceResolution(dc);
    document.document.GetPlayGround()->ellipseScale = 1000;
    ErrorEllipses::ResetDrawnMaxima();
  }
  ~SymbolDrawingTest() override {
    if (painter.isActive()) painter.end();
  }

  DocumentInMode document{CVeskDoc::modeNormal};
  QImage image;
  QPainter painter;
  DeviceContext dc;
};

TEST_F(SymbolDrawingTest, AnEllipseWithoutAxesDrawsNothingAndKeepsTheMaxima) {
  ErrorEllipses drawn;
  drawn.major[0] = 0.004;
  drawn.minor[0] = 0.001;
  drawn.Draw(dc, 100, 100, 0, 0);
  ErrorEllipses empty;
  empty.major[1] = 0.5;
  empty.Draw(dc, 100, 100, 0, 0);
  EXPECT_EQ(ErrorEllipses::DrawnMaxMajor(), 0.004);
  EXPECT_EQ(ErrorEllipses::DrawnMaxMinor(), 0.001);

  QImage blank(200, 200, QImage::Format_RGB32);
  blank.fill(Qt::white);
  QPainter blankPainter(&blank);
  DeviceContext blankDc(&blankPainter, 4 * 25.4, 4 * 25.4);
  empty.Draw(blankDc, 100, 100, 0, 0);
  blankPainter.end();
  EXPECT_EQ(InkPixels(blank), 0);
  painter.end();
  EXPECT_GT(InkPixels(image), 0);
}

TEST_F(SymbolDrawingTest, TheOutlineIsClosedAndReachesTheSemiAxes) {
  ErrorEllipses ellipses;
  ellipses.major[2] = 0.004;
  ellipses.minor[2] = 0.002;
  ellipses.phi[2] = 100;  // the major axis along the device's y
  const ErrorEllipses::Outline outline = ellipses.OutlineAt(100, 100, 2, {4000, 4000});
  EXPECT_EQ(outline[24], outline[0]);
  // 4 mm and 2 mm of semi-axes at 4 pixels per mm and scale 1000.
  EXPECT_EQ(outline[0], (DevicePoint{100, 84}));
  EXPECT_EQ(outline[6], (DevicePoint{108, 100}));
  EXPECT_EQ(outline[12], (DevicePoint{100, 116}));
}

TEST_F(SymbolDrawingTest, ThePointSymbolIsMaskedOntoTheView) {
  Point point;
  point.position.SetXYZ(10, 480, 0);  // device (80, 120)
  point.DrawSymbol(dc, 0);
  painter.end();
  const Rect r = point.GetBoundingRect(0);
  EXPECT_EQ(r, (Rect{74, 116, 85, 125}));
  EXPECT_EQ(image.pixel(r.left, r.top), qRgb(255, 255, 255));          // transparent corner
  EXPECT_EQ(image.pixel(r.left + 5, r.top + 4), qRgb(255, 0, 0));      // red cross
  EXPECT_EQ(image.pixel(r.left + 2, r.top + 2), qRgb(255, 255, 255));  // white disc
  EXPECT_EQ(image.pixel(r.left + 3, r.top), qRgb(255, 0, 0));          // red rim

  point.FixStateRef(0) = point.FixStateRef(1) = point.FixStateRef(2) = 0;
  QImage fixed(200, 200, QImage::Format_RGB32);
  fixed.fill(Qt::white);
  QPainter fixedPainter(&fixed);
  DeviceContext fixedDc(&fixedPainter, 4 * 25.4, 4 * 25.4);
  point.DrawSymbol(fixedDc, 0);
  fixedPainter.end();
  EXPECT_EQ(fixed.pixel(r.left + 5, r.top + 4), qRgb(0, 255, 255));
}

}  // namespace
}  // namespace vesk::test
