/*
 * Prints a document with one station and examines the result in two ways. Print commands go
 * through a dialog double that directs the printer to a PDF file in a temporary folder, and that
 * file is then read back. For the layout, PrintPage paints onto an image instead, where dark
 * pixels are counted against the header and footer heights in the document's print metrics.
 */
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>

#include "ViewTesting.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/items/Station.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/PrintDialogs.h"

namespace vesk::test {
namespace {

// The print dialog as a user who prints to a PDF file; the preview shows
// nothing.
class PdfPrintDialogs : public PrintDialogs {
public:
  explicit PdfPrintDialogs(QString file) : file_(std::move(file)) {}
  // The printer is set up even when the answer is no; returning false is what stands for a
  // cancelled dialog.
  bool ChoosePrinter(QPrinter& printer, QWidget*) override {
    ++asked;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file_);
    return confirm;
  }
  void ShowPreview(QPrinter&, QWidget*, const std::function<void(QPrinter*)>&) override {
    ++previews;
  }
  bool confirm = true;
  int asked = 0;
  int previews = 0;

private:
  QString file_;
};

class PrintTest : public ViewTest {
protected:
  PrintTest() {
    PlayGround& frame = *document.GetPlayGround();
    frame.project = "HEADERPROJECT";
    frame.showNames = 0;
    station = Add<Station>("S1", 50, 50);
  }
  // A white page of A4 at 50 dots per inch, printed in the mode.
  QImage PrintedPage(int mode) {
    // 210 mm at 50 dots per inch is 210 / 25.4 * 50 = 413.4 dots and 297 mm is 584.6, both cut to
    // whole pixels.
    QImage page(413, 584, QImage::Format_RGB32);
    page.fill(Qt::white);
    // Run for the print mode it leaves in the view, which PrintPage then follows. The command
    // passes through the dialogs on the way.
    view->OnCommand(mode == CVeskView::printModeScreen ? command::printScreen : command::print);
    QPainter painter(&page);
    view->PrintPage(painter, 50.0, 50.0);
    painter.end();
    return page;
  }
  static int DarkPixelsInRows(const QImage& image, int top, int bottom) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height()); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (qGray(image.pixel(x, y)) < 128) ++count;
    return count;
  }

  // The order of these members matters: the dialogs need the folder's path and the scope needs the
  // dialogs. Destruction runs backwards, so the scope ends while the dialogs still exist.
  QTemporaryDir folder;
  PdfPrintDialogs dialogs{folder.filePath("page.pdf")};
  PrintDialogsScope dialogScope{dialogs};
  Object* station = nullptr;
};

TEST_F(PrintTest, PrintingWritesOnePdfPage) {
  view->OnCommand(command::print);
  EXPECT_EQ(dialogs.asked, 1);
  QFile pdf(folder.filePath("page.pdf"));
  ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
  const QByteArray bytes = pdf.readAll();
  EXPECT_TRUE(bytes.startsWith("%PDF"));
  // The character after /Page must not be an s, so the /Pages node that groups the pages is not
  // counted as a page.
  EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression("/Type\\s*/Page[^s]")), 1);
  EXPECT_FALSE(document.GetPlayGround()->IsFitActive()) << "the screen is not fitted afterwards";

  dialogs.confirm = false;
  pdf.remove();
  view->OnCommand(command::print);
  EXPECT_FALSE(QFile::exists(folder.filePath("page.pdf"))) << "a cancelled dialog prints nothing";
  view->OnCommand(command::printPreviewScreen);
  EXPECT_EQ(dialogs.previews, 1);
  EXPECT_EQ(view->GetPrintMode(), CVeskView::printModeScreen);
}

TEST_F(PrintTest, TheWholeDrawingLiesBelowTheHeader) {
  const QImage page = PrintedPage(CVeskView::printModePage);
  const PrintMetrics& metrics = document.GetPrintMetrics();
  const int header = metrics.headerHeight;
  ASSERT_GT(header, 0);
  // The project line of the header, then the frame's top border below it.
  EXPECT_GT(DarkPixelsInRows(page, 0, header), 0);
  int frameTop = header;
  // A row counts as the border once a third of its pixels are dark, 137 of 413, which is more than
  // scattered ink would give.
  while (frameTop < page.height() && DarkPixelsInRows(page, frameTop, frameTop + 1) < page.width() / 3)
    ++frameTop;
  EXPECT_LT(frameTop, page.height() - metrics.footerHeight);
  EXPECT_GE(frameTop, header);
  // The station in the middle of the frame prints in the middle of the page.
  const int middle = header + (page.height() - header - metrics.footerHeight) / 2;
  // Both bands are 30 rows high, so ink that runs evenly down the page counts the same in both and
  // the station makes the difference.
  EXPECT_GT(DarkPixelsInRows(page, middle - 15, middle + 15), DarkPixelsInRows(page, middle + 40, middle + 70));
}

TEST_F(PrintTest, PrintingTheScreenPrintsWhatTheViewShows) {
  document.GetPlayGround()->SetPlaneScale(4.0, 4.0, 0);
  view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  view->UpdateScrollSizes();
  // The station in the middle of the visible area.
  const QPoint at = ClientPointOf(*view, *station);
  const QSize client = view->viewport()->size();
  view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + at.x() - client.width() / 2);
  view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + at.y() - client.height() / 2);
  ASSERT_GT(view->ScrollPosition().x, 0);
  const QImage page = PrintedPage(CVeskView::printModeScreen);
  const PrintMetrics& metrics = document.GetPrintMetrics();
  // The smaller ratio lets the whole visible area fit between header and footer. A 400 by 300 view
  // on 413 by 504 free pixels gives 1.03, not 1.68.
  const double fit = std::min(page.width() / double(client.width()),
                              (page.height() - metrics.headerHeight - metrics.footerHeight) /
                                  double(client.height()));
  const int x = static_cast<int>(client.width() / 2 * fit);
  const int y = metrics.headerHeight + static_cast<int>(client.height() / 2 * fit);
  int ink = 0;
  // The limit of 200 also counts strokes too pale for DarkPixelsInRows, and the window of 25 by 25
  // pixels allows for rounding in the scaled position.
  for (int dy = -12; dy <= 12; ++dy)
    for (int dx = -12; dx <= 12; ++dx)
      if (page.valid(x + dx, y + dy) && qGray(page.pixel(x + dx, y + dy)) < 200) ++ink;
  EXPECT_GT(ink, 10) << "the station prints where the screen shows it";
}

}  // namespace
}  // namespace vesk::test
