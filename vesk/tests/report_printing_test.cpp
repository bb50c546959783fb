/*
 * Checks where the parts of a printed report land on a page of 800 x 1000 pixels and how high
 * header and footer become. The fixture prepares the document for printing once, on its own
 * canvas. A test then prints a part by its number on a separate page and compares the bounds of
 * its ink with multiples of the line height.
 */
#include "ModelTesting.h"
#include "vesk/model/document/PlayGround.h"

namespace vesk::test {
namespace {

// A page of 800 x 1000 pixels, the document prepared for printing on it.
class ReportPrintingTest : public ModelTest {
protected:
  ReportPrintingTest() {
    canvas.dc.SetPrinting(true);
    Doc().PreparePrinting(canvas.dc);
  }
  CVeskDoc& Doc() { return current.document; }
  const PrintMetrics& Metrics() { return Doc().GetPrintMetrics(); }
  // Ink of the printed part between the two heights.
  Rect InkOf(int part, const PrintInfo* info = nullptr) {
    Canvas page(800, 1000);
    page.dc.SetPrinting(true);
    Doc().PrintReportPart(part, page.dc, 0, info);
    return InkBounds(page.Finish());
  }

  DocumentInMode current{CVeskDoc::modeNormal};
  Canvas canvas{800, 1000};
};

TEST_F(ReportPrintingTest, HeaderAndFooterAreSevenAndNineLines) {
  ASSERT_GT(Metrics().lineHeight, 0);
  EXPECT_EQ(Metrics().headerHeight, 7 * Metrics().lineHeight);
  EXPECT_EQ(Metrics().footerHeight, 9 * Metrics().lineHeight);
  EXPECT_FALSE(Doc().GetBlackAndWhite());
  Doc().GetPlayGround()->bwPrinting = 1;
  // Prepared again, so that the switch just set on the frame reaches the document's black and
  // white state.
  Doc().PreparePrinting(canvas.dc);
  EXPECT_TRUE(Doc().GetBlackAndWhite());
}

TEST_F(ReportPrintingTest, PartsStandAtTheirLinesAndSides) {
  const int line = Metrics().lineHeight;
  const int footer = 1000 - Metrics().footerHeight;

  const Rect corners = InkOf(2);
  EXPECT_LT(corners.left, line) << "the upper-left corner starts at the left edge";
  EXPECT_GT(corners.right, 800 - line) << "the upper-right corner ends at the right edge";
  // The corners fill the last two header lines: with a line of 10 pixels the header is 70 high and
  // their ink lies between 50 and 70.
  EXPECT_GE(corners.top, Metrics().headerHeight - 2 * line);
  EXPECT_LE(corners.bottom, Metrics().headerHeight);

  Doc().SetPathName("/data/net.vsk", false);
  const Rect pathOnly = InkOf(0);
  // The path stays within the last three of the nine footer lines.
  EXPECT_GE(pathOnly.top, footer + 6 * line);
  EXPECT_LT(pathOnly.right, 400);
  const PrintInfo info{2, 5};
  EXPECT_GT(InkOf(0, &info).right, 800 - line) << "the page number stands right";

  const Rect legend = InkOf(4);
  EXPECT_GE(legend.top, footer + 4 * line - 1);
  EXPECT_GT(legend.right, 800 - line);
}

TEST_F(ReportPrintingTest, TheEllipseLegendOnlyWhenEllipsesAreShown) {
  const Rect nothing = InkOf(6);
  // Bounds without ink have a left that is not below their right.
  EXPECT_GE(nothing.left, nothing.right);
  Doc().GetPlayGround()->showEllipses = 1;
  const Rect legend = InkOf(6);
  EXPECT_LT(legend.left, legend.right);
}

}  // namespace
}  // namespace vesk::test
