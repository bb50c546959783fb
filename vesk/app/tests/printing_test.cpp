// Printing from the main window: File > Print Setup, Qt's page setup dialog,
// and the pages the document's prints take from it; File > Print List.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QMessageBox>
#include <fstream>
#include <optional>


#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "PdfPrinting.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/views/CVeskListView.h"
#include "vesk/views/CVeskTreeView.h"

namespace vesk::test {
namespace {

using namespace command;

// The sides of an A5 page in points, as a PDF file gives them.
constexpr double a5Long = 595.28;
constexpr double a5Short = 419.53;

// The columns of the page that hold ink in any of the rows [top, bottom).
std::vector<int> InkedColumns(const QImage& page, int top, int bottom) {
  std::vector<int> columns;
  for (int x = 0; x < page.width(); ++x)
    for (int y = top; y < bottom; ++y)
      if (page.pixel(x, y) != qRgb(255, 255, 255)) {
        columns.push_back(x);
        break;
      }
  return columns;
}

class PrintingTest : public RunningAppTest {
protected:
  // File > Print Setup, where the user picks the paper in the size box,
  // clicks the orientation and presses the button.
  void ChoosePage(const QString& paper, const char* orientation,
                  QDialogButtonBox::StandardButton button) {
    QAction* setup = MenuCommand(*app->GetMainFrame(), "&File", filePrintSetup);
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(setup->isEnabled());
    bool shown = false;
    QTimer::singleShot(0, [&] {
      QWidget* dialog = QApplication::activeModalWidget();
      ASSERT_NE(dialog, nullptr);
      auto* sizes = dialog->findChild<QComboBox*>("pageSizeCombo");
      auto* turn = dialog->findChild<QRadioButton*>(orientation);
      auto* buttons = dialog->findChild<QDialogButtonBox*>();
      if (!sizes || !turn || !buttons) {
        dialog->close();
        return;
      }
      shown = true;
      sizes->setCurrentIndex(sizes->findText(paper));
      // On the button's round mark.
      QTest::mouseClick(turn, Qt::LeftButton, {}, QPoint(turn->height() / 2, turn->height() / 2));
      QTest::mouseClick(buttons->button(button), Qt::LeftButton);
    });
    setup->trigger();
    ASSERT_TRUE(shown) << "Qt's page setup dialog with its size box, orientations and buttons";
  }
  // The frame's view of the class.
  template <class View>
  static View* FindView(QWidget& frame) {
    for (QWidget* child : frame.findChildren<QWidget*>())
      if (auto* view = dynamic_cast<View*>(child)) return view;
    return nullptr;
  }
  // The file's name after File > Print (or another command of the menu)
  // printed into it.
  QString Print(const QString& name, unsigned id = command::print) {
    const QString file = QString::fromStdString(File(name.toStdString()));
    PdfPrintDialogs dialogs(file);
    const PrintDialogsScope scope(dialogs);
    QAction* print = MenuCommand(*app->GetMainFrame(), "&File", id);
    EXPECT_NE(print, nullptr);
    if (print) print->trigger();
    return file;
  }
  // The example imported, then the tree's node of the text clicked: the
  // document window's list; null when something on the way is missing.
  CVeskListView* ShowTheExampleInTheList(const QString& node) {
    ui.expectFileDialog(VESK_EXAMPLE_INPUT);
    ImportAllWhenTheDialogShows();
    if (!app->GetMainFrame()->Router().Execute(importVornFile)) return nullptr;
    CChildFrame& frame = *app->GetMainFrame()->ActiveFrame();
    frame.Document().SetModifiedFlag(false);
    auto* tree = FindView<CVeskTreeView>(frame);
    if (!tree) return nullptr;
    const QList<QTreeWidgetItem*> nodes = tree->findItems(node, Qt::MatchExactly | Qt::MatchRecursive);
    if (nodes.isEmpty()) return nullptr;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(nodes.front()).center());
    return FindView<CVeskListView>(frame);
  }
  // The page of File > Print into a PDF file.
  QSizeF PrintedPage(const QString& name) {
    const std::vector<QSizeF> pages = PdfPageSizes(Print(name));
    EXPECT_EQ(pages.size(), 1u);
    return pages.empty() ? QSizeF() : pages.front();
  }
};

TEST_F(PrintingTest, TheChosenPaperAndOrientationAreWhatTheDocumentPrintsOn) {
  const QSizeF before = PrintedPage("before.pdf");
  EXPECT_LT(before.width(), before.height()) << "portrait unless chosen otherwise";

  ChoosePage("A5", "landscape", QDialogButtonBox::Ok);
  const QSizeF chosen = PrintedPage("chosen.pdf");
  EXPECT_NEAR(chosen.width(), a5Long, 1.0);
  EXPECT_NEAR(chosen.height(), a5Short, 1.0);

  // Cancel keeps the page chosen before.
  ChoosePage("A4", "portrait", QDialogButtonBox::Cancel);
  const QSizeF kept = PrintedPage("kept.pdf");
  EXPECT_NEAR(kept.width(), a5Long, 1.0);
  EXPECT_NEAR(kept.height(), a5Short, 1.0);
}

TEST_F(PrintingTest, OnALandscapePageThePlaneStandsInTheMiddleOfTheWidth) {
  ChoosePage("A5", "landscape", QDialogButtonBox::Ok);
  const QImage page = RenderedPdfPage(Print("plane.pdf"), 50);
  ASSERT_FALSE(page.isNull());
  ASSERT_GT(page.width(), page.height());
  // The boundary's frame fills the height between header and footer; across
  // the middle rows its sides stand as far from the page's edges.
  const std::vector<int> inked = InkedColumns(page, 4 * page.height() / 10, page.height() / 2);
  ASSERT_GE(inked.size(), 2u);
  const int left = inked.front();
  const int right = inked.back();
  EXPECT_LT(right - left, 3 * page.width() / 4) << "the frame keeps its shape";
  EXPECT_NEAR(left + right, page.width(), page.width() / 25) << left << " to " << right;
}

TEST_F(PrintingTest, ThePrintedPointListRulesNoColumnsBeyondItsValues) {
  const CVeskListView* list = ShowTheExampleInTheList("Point");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->CategoryText(), "Point");

  const QImage page = RenderedPdfPage(Print("points.pdf", printList), 100);
  ASSERT_FALSE(page.isNull());
  // The rule under the headings runs across the page; the column rules
  // beside it end where the points' values end, at their last status.
  int rule = 0;
  while (rule < page.height() &&
         static_cast<int>(InkedColumns(page, rule, rule + 1).size()) < 9 * page.width() / 10)
    ++rule;
  ASSERT_LT(rule, page.height() / 2);
  const std::vector<int> besideTheRule = InkedColumns(page, rule + 2, rule + 4);
  ASSERT_FALSE(besideTheRule.empty());
  const std::vector<int> rows = InkedColumns(page, rule + 20, page.height() / 2);
  ASSERT_FALSE(rows.empty());
  EXPECT_LE(besideTheRule.back(), rows.back()) << "column rules right of the table";
}

TEST_F(PrintingTest, ThePrintDialogProposesTheFileItPrintedIntoLastAndAsksBeforeReplacingIt) {
  const QString typed = QString::fromStdString(File("chosen.pdf"));
  std::vector<QString> proposed;
  // Qt's print dialogs as they show, one after the other: the output file's
  // name typed (when given), then Print; or Cancel.
  const auto answer = [&proposed](std::vector<std::optional<QString>> answers) {
    auto* poll = new QTimer(QApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [&proposed, poll, answers]() mutable {
      QWidget* dialog = QApplication::activeModalWidget();
      auto* name = dialog ? dialog->findChild<QLineEdit*>("filename") : nullptr;
      auto* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
      // Each showing is a dialog of its own, made where the last one was.
      if (!name || !buttons || !dialog->isVisible() || dialog->property("answered").toBool()) return;
      dialog->setProperty("answered", true);
      proposed.push_back(name->text());
      const std::optional<QString> print = answers.front();
      answers.erase(answers.begin());
      if (answers.empty()) poll->deleteLater();
      if (!print) {
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return;
      }
      if (!print->isEmpty()) {
        name->clear();
        QTest::keyClicks(name, *print);
      }
      QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    poll->start(10);
  };
  // The question the dialog asks as Print is pressed, answered in turn.
  std::vector<QMessageBox::StandardButton> replies;
  std::vector<std::string> questions;
  QTimer questionWatch;
  QObject::connect(&questionWatch, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !box->isVisible() || replies.empty()) return;
    questions.push_back(box->text().toStdString());
    QAbstractButton* reply = box->button(replies.front());
    // No leaves the print dialog open for the next answer.
    if (replies.front() == QMessageBox::No && box->parentWidget())
      box->parentWidget()->window()->setProperty("answered", false);
    replies.erase(replies.begin());
    ASSERT_NE(reply, nullptr);
    QTest::mouseClick(reply, Qt::LeftButton);
  });
  questionWatch.start(10);
  const auto printMenu = [this] { MenuCommand(*app->GetMainFrame(), "&File", command::print)->trigger(); };

  answer({typed});
  printMenu();
  ASSERT_EQ(PdfPageSizes(typed).size(), 1u) << "printed into " << typed.toStdString();
  ASSERT_NE(proposed.back(), typed);
  EXPECT_TRUE(questions.empty()) << "a new file needs no question";

  // The same file again: No keeps it, and the dialog stays for another
  // name or Cancel.
  const std::string kept = "the first print";
  std::ofstream(typed.toStdString(), std::ios::binary | std::ios::trunc) << kept;
  replies = {QMessageBox::No};
  answer({QString(), std::nullopt});
  printMenu();
  ASSERT_EQ(proposed.size(), 3u);
  EXPECT_EQ(proposed[1].toStdString(), typed.toStdString());
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_NE(questions.back().find("already exists"), std::string::npos) << questions.back();
  EXPECT_EQ(ReadWhole(typed.toStdString()), kept);

  // Yes replaces it.
  replies = {QMessageBox::Yes};
  answer({QString()});
  printMenu();
  EXPECT_EQ(questions.size(), 2u);
  EXPECT_EQ(PdfPageSizes(typed).size(), 1u);
}

TEST_F(PrintingTest, APrintedListSaysWhoseAndWhatItIs) {
  CVeskListView* list = ShowTheExampleInTheList("Point");
  ASSERT_NE(list, nullptr);
  CVeskDoc& document = app->GetMainFrame()->ActiveFrame()->Document();
  document.GetPlayGround()->project = "Hall 4 tie-in";
  const std::string title = document.GetTitle();
  EXPECT_NE(PdfText(Print("points.pdf", printList)).toStdString().find(title + " - Point"), std::string::npos);
  list->OnCommand(listEllipses);
  const std::string ellipses = PdfText(Print("ellipses.pdf", printList)).toStdString();
  EXPECT_NE(ellipses.find(title + " - Point error ellipses"), std::string::npos) << ellipses;
  EXPECT_NE(ellipses.find("Hall 4 tie-in"), std::string::npos) << "the project";
}

TEST_F(PrintingTest, TheNetworkListIsHeadedAndItsPrintedRowsStandApartAndEndWithTheirValues) {
  // The tree's "Network" clicked: the list shows the summary.
  CVeskListView* list = ShowTheExampleInTheList("Network");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->CategoryText(), "Network");
  CChildFrame& frame = *app->GetMainFrame()->ActiveFrame();

  // A heading over every column: what objects show there, then what the
  // triplets and directions show.
  const auto heading = [list](int column) {
    return list->header()->model()->headerData(column, Qt::Horizontal).toString().toStdString();
  };
  ASSERT_EQ(list->header()->count(), 13);
  EXPECT_EQ(heading(0), "Name");
  EXPECT_EQ(heading(1), "X\ndistance");
  EXPECT_EQ(heading(4), "status\nhorizontal angle");
  EXPECT_EQ(heading(8), "status\nstandard deviation");
  EXPECT_EQ(heading(12), "status\n");
  for (int column = 1; column < 13; ++column)
    EXPECT_NE(heading(column).find_first_not_of('\n'), std::string::npos) << "blank heading " << column;

  const QImage page = RenderedPdfPage(Print("list.pdf", printList), 100);
  ASSERT_FALSE(page.isNull());
  const auto inked = [&](int x, int y) { return page.pixel(x, y) != qRgb(255, 255, 255); };
  const auto inkInRow = [&](int y, int from, int to) {
    int count = 0;
    for (int x = from; x < to; ++x) count += inked(x, y) ? 1 : 0;
    return count;
  };
  // The rows start below the rule across the page.
  int y = 0;
  while (y < page.height() && inkInRow(y, 0, page.width()) < 9 * page.width() / 10) ++y;
  ASSERT_LT(y, page.height() / 2);
  // Each row's symbol and name, in the first column from the rule's left
  // end, stand apart from the next row's.
  int left = 0;
  while (!inked(left, y)) ++left;
  const int names = left + 15 * (page.width() - left) / 100;
  y += 2;
  struct Band {
    int top;
    int bottom;
  };
  std::vector<Band> rows;
  for (int gap = 0; y < page.height() && gap < 40; ++y) {
    if (inkInRow(y, left, names) == 0) {
      ++gap;
      continue;
    }
    if (gap > 0 || rows.empty()) rows.push_back({y, y});
    rows.back().bottom = y;
    gap = 0;
  }
  const std::size_t points = frame.Document().GetNetwork().GetPoints().size();
  ASSERT_EQ(rows.size(), list->PrintedItems().size());
  // A point's row ends with its last status, a station's and an
  // observation's at the page's right edge.
  std::size_t shortRows = 0;
  for (const Band& band : rows) {
    int right = 0;
    for (int row = band.top; row <= band.bottom; ++row)
      for (int x = page.width() - 1; x > right; --x)
        if (inked(x, row)) right = x;
    if (right < 2 * page.width() / 3)
      ++shortRows;
    else
      EXPECT_GT(right, 9 * page.width() / 10);
  }
  EXPECT_EQ(shortRows, points);
}

}  // namespace
}  // namespace vesk::test
