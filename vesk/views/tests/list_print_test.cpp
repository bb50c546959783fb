// The list printed as a table: its pages, header and footer, and every row
// once, also through the 2-D view's list printing.
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <set>

#include "ViewTesting.h"
#include "vesk/model/document/DocumentScopes.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Point.h"
#include "vesk/model/items/Station.h"
#include "vesk/model/network/Network.h"
#include "vesk/model/painting/DeviceContext.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/PrintDialogs.h"

namespace vesk::test {
namespace {

// A preview that shows its pages by writing them to a PDF file.
class PdfPreview : public PrintDialogs {
public:
  explicit PdfPreview(QString file) : file_(std::move(file)) {}
  bool ChoosePrinter(QPrinter&, QWidget*) override { return false; }
  void ShowPreview(QPrinter& printer, QWidget*, const std::function<void(QPrinter*)>& paint) override {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file_);
    paint(&printer);
  }

private:
  QString file_;
};

class ListPrintTest : public ViewTest {
protected:
  ListPrintTest() : list(document, nullptr) {
    host.views.push_back(&list);
    document.GetPlayGround()->project = "HEADERPROJECT";
  }
  ~ListPrintTest() override { std::erase(host.views, &list); }
  void Show(const std::string& path) {
    TreePath object(path);
    document.UpdateViews(false, CVeskDoc::hintCategory, &object);
  }
  void Observe(int typeId, VeskItem* from, VeskItem* to) {
    const CurrentDocumentScope current(&document);
    document.GetNetwork().CreateObservation(typeId, from, to);
  }
  // The page count of the list on a white page of the height at 50 dots per
  // inch, and its first page printed.
  int PrintOnPage(int height, QImage* firstPage = nullptr) {
    QImage page(413, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    DeviceContext dc(&painter, 50.0, 50.0);
    dc.SetPrinting(true);
    document.PreparePrinting(dc);
    const int pages = list.PreparePrintList(dc);
    list.OnPrint(dc, {1, pages});
    painter.end();
    if (firstPage) *firstPage = page;
    return pages;
  }
  // Pixels that are not white between the two rows of the page.
  static int InkInRows(const QImage& image, int top, int bottom) {
    const QRect rows(0, top, image.width(), bottom - top);
    return rows.intersected(image.rect()).width() * rows.intersected(image.rect()).height() -
           CountColour(image, rows, qRgb(255, 255, 255));
  }

  CVeskListView list;
};

TEST_F(ListPrintTest, AnEmptyPointListPrintsOnePageWithHeaderAndFooter) {
  Show("Network\\Point");
  QImage page;
  EXPECT_EQ(PrintOnPage(584, &page), 1);
  const PrintMetrics& metrics = document.GetPrintMetrics();
  ASSERT_GT(metrics.lineHeight, 0);
  EXPECT_GT(InkInRows(page, 3 * metrics.lineHeight, 4 * metrics.lineHeight), 0) << "header";
  const int footer = page.height() - metrics.footerHeight;
  EXPECT_GT(InkInRows(page, footer + 6 * metrics.lineHeight, footer + 7 * metrics.lineHeight), 0)
      << "page numbers";
  // The table's heading and rule, but no rows below them.
  const int rows = metrics.headerHeight + 2 * metrics.lineHeight;
  EXPECT_GT(InkInRows(page, metrics.headerHeight, rows), 0);
  EXPECT_EQ(InkInRows(page, rows + 1, footer), 0);
}

TEST_F(ListPrintTest, EveryRowOfANetworkWithRelationsAndTripletsPrintsOnce) {
  VeskItem* s1 = Add<Station>("S1", 10, 10);
  VeskItem* p1 = Add<Point>("P1", 20, 10);
  VeskItem* p2 = Add<Point>("P2", 20, 30);
  Observe(143, s1, p1);
  Observe(132, p1, p2);
  Observe(139, s1, p2);
  Observe(132, s1, p2);
  Show("Network");
  std::set<VeskItem*> expected;
  for (const ItemList* items : {&document.GetNetwork().GetAllObjects(), &document.GetNetwork().GetAllObservations()})
    expected.insert(items->begin(), items->end());
  ASSERT_EQ(expected.size(), 7U);
  const std::vector<VeskItem*> printed = list.PrintedItems();
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_EQ(std::set<VeskItem*>(printed.begin(), printed.end()), expected);

  // Pages share the rows out: one row each on a page too small for any.
  const PrintMetrics& metrics = document.GetPrintMetrics();
  const int headerLines = 7 + 9;
  struct Case {
    int rowsThatFit;
    int pages;
  } cases[] = {{7, 1}, {3, 3}, {1, 7}, {-5, 7}};
  PrintOnPage(584);
  const int line = metrics.lineHeight;
  // Header lines of the summary: objects, distances and directions, relations.
  const int tableLines = 3 + 1;
  for (const Case& c : cases)
    EXPECT_EQ(PrintOnPage(std::max(1, (headerLines + tableLines + c.rowsThatFit) * line + line / 2)), c.pages)
        << c.rowsThatFit << " rows fit";
}

TEST_F(ListPrintTest, TheTwoDViewPrintsTheListThroughItsPreview) {
  Add<Point>("P1", 20, 10);
  Show("Network\\Point");
  QTemporaryDir folder;
  PdfPreview preview(folder.filePath("list.pdf"));
  const PrintDialogsScope scope(preview);
  list.OnCommand(command::printPreviewList);
  EXPECT_EQ(view->GetPrintMode(), CVeskView::printModeList);
  QFile pdf(folder.filePath("list.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromLatin1(pdf.readAll()).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
}

}  // namespace
}  // namespace vesk::test
