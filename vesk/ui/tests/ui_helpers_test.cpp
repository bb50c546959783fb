/*
 * Checks the small helpers behind the user interface: context menus, client-area geometry, status
 * bar panes, the event-pumping wait loop, stored window placement, exchange between dialog fields
 * and values, font conversion, main window lookup and path shortening. The tests are independent
 * of one another, though some touch state shared by the process, namely registered menus, the
 * quitting flag and the settings, and the latter two are reset where they matter. The main
 * function at the end points the settings to a temporary directory and creates the QApplication
 * the widgets need before it runs the tests.
 */
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QRadioButton>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include "vesk/ui/ClientArea.h"
#include "vesk/ui/ContextMenu.h"
#include "vesk/ui/DataExchange.h"
#include "vesk/ui/FontColourDialogs.h"
#include "vesk/ui/MainWindow.h"
#include "vesk/ui/PathText.h"
#include "vesk/ui/WaitLoop.h"
#include "vesk/ui/WindowPlacement.h"

namespace vesk {
namespace {

TEST(ContextMenu, RecordsSetStatesAndReplaceItemsByPosition) {
  // The entry with command 0 becomes a separator and takes a position of its own, so Paste is
  // action 3. Its two flags make it disabled and checked, as the menu built without states shows.
  RegisterMenuResource(7001, {{100, "Cut"}, {0, ""}, {101, "Copy"}, {102, "Paste", false, true}});
  // Records are looked up by command. The one for 101 disables and checks the item, and its third
  // value 0 leaves the command as it is; the one for 102 enables, unchecks, and replaces command
  // and text with 200 and "Paste special".
  const MenuItemStates states = {{101, {0, 1, 0, ""}}, {102, {1, 0, 200, "Paste special"}}};
  const std::unique_ptr<QMenu> menu = BuildContextMenu(7001, &states);
  ASSERT_NE(menu, nullptr);
  const QList<QAction*> actions = menu->actions();
  ASSERT_EQ(actions.size(), 4);
  // No record: the resource's state.
  EXPECT_TRUE(actions[0]->isEnabled());
  EXPECT_FALSE(actions[0]->isChecked());
  EXPECT_TRUE(actions[1]->isSeparator());
  EXPECT_FALSE(actions[2]->isEnabled());
  EXPECT_TRUE(actions[2]->isChecked());
  EXPECT_EQ(actions[2]->text(), "Copy");
  EXPECT_EQ(actions[2]->data().toUInt(), 101u);
  EXPECT_EQ(actions[3]->text(), "Paste special");
  EXPECT_EQ(actions[3]->data().toUInt(), 200u);
  EXPECT_TRUE(actions[3]->isEnabled());
  EXPECT_FALSE(actions[3]->isChecked());

  // Built again without states to show that the records changed only the first menu, not the
  // registered resource.
  const std::unique_ptr<QMenu> plain = BuildContextMenu(7001, nullptr);
  EXPECT_TRUE(plain->actions()[3]->isChecked());
  EXPECT_FALSE(plain->actions()[3]->isEnabled());
}

TEST(ContextMenu, AnUnknownMenuShowsNothing) {
  EXPECT_EQ(BuildContextMenu(7999, nullptr), nullptr);
  bool dispatched = false;
  EXPECT_FALSE(TrackContextMenu(7999, 0, 0, nullptr, nullptr, [&](unsigned) { dispatched = true; }));
  EXPECT_FALSE(dispatched);
}

TEST(ContextMenu, TheChosenCommandIsDispatched) {
  RegisterMenuResource(7002, {{300, "First"}, {301, "Second"}});
  // TrackContextMenu blocks while the popup is open, so the choice is queued first and runs in the
  // popup's own event loop.
  QTimer::singleShot(0, [] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    menu->setActiveAction(menu->actions()[1]);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(menu, &enter);
  });
  std::vector<unsigned> commands;
  EXPECT_TRUE(TrackContextMenu(7002, 10, 10, nullptr, nullptr,
                               [&](unsigned command) { commands.push_back(command); }));
  EXPECT_EQ(commands, std::vector<unsigned>{301});
}

TEST(ClientArea, PointsAreInsideFromTopLeftToBeforeBottomRight) {
  QWidget window;
  window.setGeometry(100, 100, 50, 40);
  window.show();
  const QPoint origin = window.mapToGlobal(QPoint(0, 0));
  EXPECT_TRUE(PointInClient(window, origin));
  // The window is 50 by 40, so (49, 39) is the last point inside; x = 50 and y = 40 are already
  // outside.
  EXPECT_TRUE(PointInClient(window, origin + QPoint(49, 39)));
  EXPECT_FALSE(PointInClient(window, origin + QPoint(50, 0)));
  EXPECT_FALSE(PointInClient(window, origin + QPoint(0, 40)));
  EXPECT_FALSE(PointInClient(window, origin - QPoint(1, 0)));
  // Without a widget the cursor position is in screen coordinates, and mapping it into the window
  // must give the same point as asking for the window directly.
  EXPECT_EQ(CursorClientPos(&window), window.mapFromGlobal(CursorClientPos(nullptr)));
}

TEST(ClientArea, ErasingFillsOnlyTheVisibleClientArea) {
  QImage image(100, 80, QImage::Format_RGB32);
  image.fill(Qt::white);
  QWidget window;
  window.resize(60, 40);
  {
    // The inner block ends the painter before the image's pixels are read.
    QPainter painter(&image);
    DeviceContext dc(&painter);
    EXPECT_EQ(GetClientArea(dc), (Rect{0, 0, 100, 80}));
    painter.setClipRect(QRect(10, 10, 70, 20));
    // The clip covers x 10 to 80 and y 10 to 30, the window 0 to 60 and 0 to 40. Their
    // intersection is {10, 10, 60, 30}, with right and bottom exclusive: pixel (59, 29) is red,
    // (60, 10) and (10, 30) stay white.
    EXPECT_EQ(EraseClientArea(window, dc, Rgb(255, 0, 0)), (Rect{10, 10, 60, 30}));
  }
  const QRgb red = qRgb(255, 0, 0);
  EXPECT_EQ(image.pixel(10, 10), red);
  EXPECT_EQ(image.pixel(59, 29), red);
  EXPECT_EQ(image.pixel(60, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(9, 10), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(10, 30), qRgb(255, 255, 255));
}

TEST(ScaleColumnWidth, ScalesOrSetsThePaneWidth) {
  QStatusBar bar;
  auto* pane = new QLabel("pane");
  // The pane is found by this property, not by its place in the bar.
  pane->setProperty("paneId", 59142);
  pane->setMinimumWidth(50);
  bar.addPermanentWidget(pane);
  // With false the number is a factor: 50 * 6 = 300. With true it is the width itself, cut to a
  // whole number, so 6.7 gives 6. An unknown pane returns false and changes nothing.
  EXPECT_TRUE(ScaleColumnWidth(bar, 59142, 6, false));
  EXPECT_EQ(pane->minimumWidth(), 300);
  EXPECT_TRUE(ScaleColumnWidth(bar, 59142, 6.7, true));
  EXPECT_EQ(pane->minimumWidth(), 6);
  EXPECT_FALSE(ScaleColumnWidth(bar, 1, 2, true));
  EXPECT_EQ(pane->minimumWidth(), 6);
}

TEST(WaitLoop, RunsWaitingEventsUntilTheApplicationQuits) {
  // Clears a quit that an earlier test may have left, since the flag belongs to the whole process.
  SetQuitting(false);
  EXPECT_TRUE(WaitLoop());
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  EXPECT_TRUE(WaitLoop());
  EXPECT_TRUE(ran);

  QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
  EXPECT_FALSE(WaitLoop());
  // The quit stays in effect for every later caller.
  EXPECT_FALSE(WaitLoop());
  EXPECT_TRUE(IsQuitting());
  SetQuitting(false);
  // The quit also ends every event loop started later (modal dialogs) until
  // the application's own loop runs again.
  QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

class WindowPlacementTest : public ::testing::Test {
protected:
  // Each test starts without a stored placement, which the first read below depends on.
  void SetUp() override { QSettings("TOVR Applications", "Vesk").remove("Settings"); }
  static void Store(const QString& text) {
    QSettings("TOVR Applications", "Vesk").setValue("Settings/WindowPos", text);
  }
};

TEST_F(WindowPlacementTest, StoredTextsOfTenNumbersRead) {
  WindowPlacement placement;
  EXPECT_FALSE(ReadWindowPlacement(placement));
  // The order is flags, show command, minimised x and y, maximised x and y, then left, top, right
  // and bottom of the normal rectangle. The length of 44 is not among the ten numbers but is
  // filled in by the read.
  Store("0,1,-1,-1,-1,-1,10,10,500,400");
  ASSERT_TRUE(ReadWindowPlacement(placement));
  EXPECT_EQ(placement.length, 44u);
  EXPECT_EQ(placement.flags, 0u);
  EXPECT_EQ(placement.showCommand, 1u);
  EXPECT_EQ(placement.minPosition, (DevicePoint{-1, -1}));
  EXPECT_EQ(placement.normalPosition, (Rect{10, 10, 500, 400}));

  const WindowPlacement before = placement;
  // Nine numbers, an empty text, a last part that is no number, and one too large for 32 bits.
  // Each is refused as a whole: the placement keeps its former values, even though the leading
  // numbers could be read.
  for (const char* bad : {"0,1,-1,-1,-1,-1,10,10,500", "", "0,1,-1,-1,-1,-1,10,10,500,x",
                          "0,1,-1,-1,-1,-1,10,10,500,99999999999"}) {
    SCOPED_TRACE(bad);
    Store(bad);
    EXPECT_FALSE(ReadWindowPlacement(placement));
    EXPECT_EQ(placement, before);
  }
}

TEST_F(WindowPlacementTest, NormalWindowsStoreTheirRecordAndMaximisedOnesTheirRectangle) {
  QWidget window;
  window.setGeometry(20, 30, 200, 100);
  window.show();
  // Distinct numbers in the fields, so that a swapped pair would show. The flags 7 come back as 0,
  // the other fields unchanged.
  const WindowPlacement record{44, 7, 3, {1, 2}, {3, 4}, {5, 6, 7, 8}};
  WriteWindowPlacement(window, record);
  WindowPlacement read;
  ASSERT_TRUE(ReadWindowPlacement(read));
  WindowPlacement expected = record;
  expected.flags = 0;
  EXPECT_EQ(read, expected);

  window.showMaximized();
  // Lets the window system's state change arrive before isMaximized is asked.
  QCoreApplication::processEvents();
  ASSERT_TRUE(window.isMaximized());
  WriteWindowPlacement(window, record);
  ASSERT_TRUE(ReadWindowPlacement(read));
  EXPECT_EQ(read.flags, 2u);
  EXPECT_EQ(read.showCommand, 1u);
  const int frame = QApplication::style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
  const QRect r = window.frameGeometry();
  // The rectangle is the frame geometry moved right and down by the frame width, its size
  // unchanged. Right is computed from left plus width because QRect::right() is one less.
  EXPECT_EQ(read.normalPosition, (Rect{r.left() + frame, r.top() + frame,
                                       r.left() + frame + r.width(), r.top() + frame + r.height()}));
  EXPECT_EQ(read.maxPosition, (DevicePoint{3, 4}));
}

TEST(ExchangeNumber, MasksSuppressShowingAndTaking) {
  QLineEdit edit;
  double value = 2.5;
  EXPECT_FALSE(ExchangeNumber(0, Exchange::toControls, edit, value));
  EXPECT_EQ(edit.text(), "2.5");

  struct Case {
    unsigned mask;
    const char* typed;
    bool taken;
    double result;
  };
  // Bit 1 blocks showing and bit 2 blocks taking, so masks 2 and 3 leave 2.5 in place while 1 and
  // 4 let the typed number through. Text that is no number, such as "4.2.5", also leaves the value
  // alone; surrounding spaces do no harm.
  for (const Case& c : {Case{0, "4.25", true, 4.25}, Case{1, "4.25", true, 4.25},
                        Case{2, "4.25", false, 2.5}, Case{3, "4.25", false, 2.5},
                        Case{0, "4.2.5", false, 2.5}, Case{4, " -7 ", true, -7.0}}) {
    SCOPED_TRACE(::testing::Message() << c.mask << " '" << c.typed << "'");
    value = 2.5;
    edit.setText(c.typed);
    EXPECT_EQ(ExchangeNumber(c.mask, Exchange::fromControls, edit, value), c.taken);
    EXPECT_DOUBLE_EQ(value, c.result);
  }
  edit.setText("x");
  // Showing returns false whether or not the field was written, so the text has to be checked:
  // masks 3 and 1 keep the "x", mask 2 replaces it with "0.1".
  EXPECT_FALSE(ExchangeNumber(3, Exchange::toControls, edit, value));
  EXPECT_FALSE(ExchangeNumber(1, Exchange::toControls, edit, value));
  EXPECT_EQ(edit.text(), "x");
  value = 0.1;
  ExchangeNumber(2, Exchange::toControls, edit, value);
  EXPECT_EQ(edit.text(), "0.1");
}

TEST(ExchangeRadio, ChecksAndReadsTheGroup) {
  QWidget parent;
  // Radio buttons with a common parent exclude one another automatically.
  QRadioButton a(&parent), b(&parent), c(&parent);
  QAbstractButton* group[] = {&a, &b, &c};
  int index = 1;
  ExchangeRadio(0, Exchange::toControls, group, index);
  EXPECT_TRUE(b.isChecked());
  index = -1;
  // Mask 2 blocks reading, so the index stays -1 although b is checked; mask 1 does not, and the
  // index becomes 1.
  EXPECT_FALSE(ExchangeRadio(2, Exchange::fromControls, group, index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(ExchangeRadio(1, Exchange::fromControls, group, index));
  EXPECT_EQ(index, 1);

  // An index outside the group clears all three buttons. Qt ignores setChecked(false) on the
  // checked button of an exclusive group, so a plain call per button would leave b checked. With
  // none checked, reading returns false and keeps the index.
  index = 5;
  ExchangeRadio(0, Exchange::toControls, group, index);
  EXPECT_FALSE(a.isChecked() || b.isChecked() || c.isChecked());
  index = 2;
  EXPECT_FALSE(ExchangeRadio(0, Exchange::fromControls, group, index));
  EXPECT_EQ(index, 2);
}

TEST(FontDialog, StoredPointsBecomeScreenPixelsAndBack) {
  LogFont font;
  font.height = -10;
  font.faceName = "Arial";
  font.charSet = 4;
  // A negative height is a size in points: 10 * 96 / 72 = 13.3, hence 13 pixels. On the way back
  // 16 * 72 / 96 = 12, stored as -12.
  EXPECT_EQ(FontForDialog(font, 96).pixelSize(), 13);
  QFont chosen("Courier");
  chosen.setPixelSize(16);
  chosen.setItalic(true);
  const LogFont stored = FontFromDialog(chosen, font, 96);
  EXPECT_EQ(stored.height, -12);
  EXPECT_EQ(stored.faceName, "Courier");
  EXPECT_EQ(stored.italic, 1);
  // The character set is carried over from the previous font; height, face and italic come from
  // the chosen one.
  EXPECT_EQ(stored.charSet, 4);
}

TEST(MainWindow, IsTheTopLevelMainWindowNotAnyWindow) {
  const QWidget loose;
  EXPECT_EQ(GetMainWindow(), nullptr);
  {
    QMainWindow window;
    // The window is found without having been shown, and no longer once it is destroyed.
    EXPECT_EQ(GetMainWindow(), &window);
  }
  EXPECT_EQ(GetMainWindow(), nullptr);
}

TEST(ShortenedPath, KeepsWhatFitsAndOtherwiseTheFileNameWhole) {
  const QFontMetrics metrics(QApplication::font());
  const int width = 30 * metrics.averageCharWidth();
  const QString folders = "/home/surveyor/projects/2024/campaign-north/hall-7/pillars";
  const QString ellipsis(QChar(0x2026));
  struct Case {
    QString path;
    QString keptEnd;  // empty: the path comes back whole
  } cases[] = {
      {"/data/net.vsk", {}},
      {folders + "/net.vsk", "/net.vsk"},
      {"/" + QString(60, 'n') + ".vsk", ".vsk"},
      {QString(60, 'n'), "nnn"},
  };
  for (const Case& c : cases) {
    const QString shown = ShortenedPath(c.path, metrics, width);
    if (c.keptEnd.isEmpty()) {
      EXPECT_EQ(shown, c.path);
      continue;
    }
    EXPECT_LE(metrics.horizontalAdvance(shown), width) << shown.toStdString();
    EXPECT_TRUE(shown.contains(ellipsis)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(c.keptEnd)) << shown.toStdString();
    // The cut lies inside the text, so the first two characters survive as well as the end.
    EXPECT_TRUE(shown.startsWith(c.path.left(2))) << shown.toStdString();
  }
}

}  // namespace
}  // namespace vesk

int main(int argc, char** argv) {
  // Declared before the application, so the directory is removed only after the application is
  // gone. The path is set before the first QSettings object exists, as Qt requires, which keeps
  // the placement tests off the user's own settings.
  QTemporaryDir profile;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, profile.path());
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
