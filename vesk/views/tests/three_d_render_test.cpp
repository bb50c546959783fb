// The 3-D view drawing through OpenGL (Mesa under an X server).
#include <QApplication>
#include <QMatrix4x4>
#include <cstring>
#include <dlfcn.h>
#include <link.h>
#include <QOpenGLContext>
#include <QPushButton>
#include <QtTest/QTest>

#include "ThreeDTesting.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/drawing/Drawing.h"
#include "vesk/model/drawing/DxfVocabulary.h"
#include "vesk/views/ThreeDPropSheet.h"

// The X platform's D-Bus library keeps a buffer until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }

namespace {

// Mesa unloads its driver at exit and so drops the only references to a few
// blocks the driver keeps, which LeakSanitizer then reports: once the first
// context has loaded the driver, it stays.
class OpenGlDriverKept : public ::testing::Environment {
public:
  void SetUp() override {
    QOpenGLContext first;
    first.create();
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
          if (std::strstr(info->dlpi_name, "_dri.so"))
            dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
          return 0;
        },
        nullptr);
  }
};
const auto* const driverKept = ::testing::AddGlobalTestEnvironment(new OpenGlDriverKept);

}  // namespace

namespace vesk::test {
namespace {

constexpr int viewWidth = 400;
constexpr int viewHeight = 300;

// A view of a document whose boundary spans `low`..`high`, shown, with
// planes wide enough to hold the whole drawing.
class ThreeDRenderTest : public ThreeDTest {
protected:
  ThreeDRenderTest(double low, double high) : ThreeDTest(low, high) {
    view->SetViewing(CVesk3DView::orthographic, -50, 50);
    view->resize(viewWidth, viewHeight);
    view->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
  }
  // The picture after the projection was taken anew.
  QImage Picture() {
    view->UpdateProjection(true);
    return view->GrabPicture().convertToFormat(QImage::Format_RGB32);
  }
  // Where the world point lands in the picture, computed apart from the
  // view: the volume of half size h, the placement with its lowest Z, the
  // view's rotations.
  QPoint Projected(QVector3D point, float h, float lowestZ) const {
    QMatrix4x4 projection;
    const float aspect = static_cast<float>(viewWidth) / viewHeight;
    projection.ortho(-h * aspect, h * aspect, -h, h, -50, 50);
    QMatrix4x4 modelView;
    modelView.translate(0, -1, 2 * lowestZ);
    modelView.rotate(15, 1, 0, 0);
    modelView.rotate(-25, 0, 1, 0);
    const QVector3D ndc = (projection * modelView).map(point);
    return {static_cast<int>((ndc.x() + 1) / 2 * viewWidth),
            static_cast<int>((1 - ndc.y()) / 2 * viewHeight)};
  }
  // Whether a pixel around the point is lit.
  static bool LitNear(const QImage& image, QPoint at) {
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        const QPoint p = at + QPoint(dx, dy);
        if (image.rect().contains(p) && (image.pixel(p) & 0xFFFFFF) != 0) return true;
      }
    return false;
  }
  int LitPixels(const QImage& image) const {
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) lit += (image.pixel(x, y) & 0xFFFFFF) != 0;
    return lit;
  }
  void ExpectLineAlong(const QImage& image, QVector3D from, QVector3D to, float h) {
    ASSERT_EQ(image.size(), QSize(viewWidth, viewHeight));
    for (const float t : {0.1F, 0.3F, 0.5F, 0.7F, 0.9F}) {
      const QPoint at = Projected(from + t * (to - from), h, -5);
      EXPECT_TRUE(LitNear(image, at)) << t << " at " << at.x() << ", " << at.y();
    }
    // The line alone is lit: a thin share of the picture.
    const int lit = LitPixels(image);
    EXPECT_GT(lit, 20);
    EXPECT_LT(lit, 2000);
  }
};

class ThreeDPositiveRenderTest : public ThreeDRenderTest {
protected:
  ThreeDPositiveRenderTest() : ThreeDRenderTest(-10, 10) {}
};

class ThreeDNegativeRenderTest : public ThreeDRenderTest {
protected:
  ThreeDNegativeRenderTest() : ThreeDRenderTest(-20, -1) {}
};

TEST_F(ThreeDPositiveRenderTest, ALineIsDrawnWhereItsProjectionLies) {
  EXPECT_TRUE(view->IsReady());
  EXPECT_EQ(view->ErrorString(), "No Error");
  AddElement(dxfLine, {{-8, 2, 0}, {8, 2, 0}});
  ExpectLineAlong(Picture(), {-8, 2, 0}, {8, 2, 0}, 11);
}

TEST_F(ThreeDNegativeRenderTest, ALineAtNegativeCoordinatesIsDrawnToo) {
  AddElement(dxfLine, {{-18, -6, -4}, {-4, -6, -4}});
  ExpectLineAlong(Picture(), {-18, -6, -4}, {-4, -6, -4}, 21);
}

TEST_F(ThreeDPositiveRenderTest, TheIdentityMatrixKeepsThePictureAndTheZeroMatrixEmptiesIt) {
  AddElement(dxfLine, {{-8, 2, 0}, {8, 5, 3}});
  const QImage before = Picture();
  ASSERT_GT(LitPixels(before), 20);
  SharedMatrix3D() = {};
  ThreeDPropSheet sheet;
  sheet.show();
  sheet.SetActivePage(1);
  QApplication::processEvents();
  sheet.MatrixPage().IdentityButton().click();
  sheet.MatrixPage().ApplyButton().click();
  EXPECT_EQ(DifferingPixels(Picture(), before), 0);

  sheet.MatrixPage().AppendButton().click();
  EXPECT_EQ(DifferingPixels(Picture(), before), 0);

  SharedMatrix3D() = {};
  sheet.MatrixPage().ResetButton().click();
  sheet.MatrixPage().ApplyButton().click();
  // Every vertex at the origin: at most a dot remains.
  EXPECT_LT(LitPixels(Picture()), 5);
  SharedMatrix3D() = {};
}

TEST_F(ThreeDPositiveRenderTest, ALineWithAnOddVertexLeavesTheNextLineAlone) {
  // Lines are drawn in one batch; a third vertex must not pair with the next
  // line's first.
  DxfElement& odd = AddElement(dxfLine, {{-8, 2, 0}, {8, 2, 0}, {0, 8, 0}});
  AddElement(dxfLine, {{-8, -6, 0}, {8, -6, 0}});
  AddElement(dxfLine, {{0, -8, 0}, {0, 8, 0}});
  const QImage withThird = Picture();
  const CurrentDocumentScope current(&document);
  document.GetDrawing().RemoveElement(&odd);
  AddElement(dxfLine, {{-8, 2, 0}, {8, 2, 0}});
  EXPECT_EQ(DifferingPixels(Picture(), withThird), 0);
}

TEST_F(ThreeDPositiveRenderTest, TheDrawingIsDrawnAgainInTheContextOfAnotherWindow) {
  AddElement(dxfLine, {{-8, 2, 0}, {8, 5, 3}});
  const QImage before = Picture();
  ASSERT_GT(LitPixels(before), 20);
  // Another top-level window gives the view a new context, without the
  // first one's lists.
  QWidget window;
  window.resize(viewWidth, viewHeight);
  view->setParent(&window);
  view->move(0, 0);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_EQ(DifferingPixels(Picture(), before), 0);
  view->setParent(nullptr);
}

TEST_F(ThreeDPositiveRenderTest, APictureThatCannotBeShownIsRecordedOnce) {
  RecordingGl lost;
  lost.pictureShown = false;
  view->PaintFrame(lost);
  view->PaintFrame(lost);
  EXPECT_EQ(view->ErrorString(), "SwapBuffers failed");
}

}  // namespace
}  // namespace vesk::test
