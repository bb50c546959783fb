/*
 * Drives the Qt service with real widgets and dialogs. A modal call blocks until its dialog
 * closes, so a test first queues a callback that runs inside the dialog's own event loop, checks
 * what is shown and closes it; the answer is checked once the call returns. The key and quit tests
 * post events instead and pump them through the service. The widgets rely on the one QApplication
 * that main creates before the tests run.
 */
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QHeaderView>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

#include "ui/QtUiService.h"

namespace {

class QtUiServiceTest : public ::testing::Test {
protected:
  // Runs `act` on the modal dialog once it is shown.
  template <typename Dialog>
  static void whenShown(std::function<void(Dialog&)> act) {
    // The zero timer fires once an event loop runs, which is the loop of the modal dialog, so this
    // must be queued before the blocking call. The callback is captured by value because whenShown
    // has returned by then. It has to close the dialog, or the blocking call does not come back.
    QTimer::singleShot(0, [act] {
      auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
      ASSERT_NE(nullptr, dialog);
      act(*dialog);
    });
  }

  ui::QtUiService service;
};

TEST_F(QtUiServiceTest, MessageBoxShowsTheTypeAndReturnsTheButtonPressed) {
  whenShown<QMessageBox>([](QMessageBox& box) {
    EXPECT_EQ(QStringLiteral("Overwrite run.out?"), box.text());
    EXPECT_EQ(QStringLiteral("Export"), box.windowTitle());
    EXPECT_EQ(QMessageBox::Question, box.icon());
    // MB_DEFBUTTON2 makes the second of Yes and No the default. Pressing Yes instead shows that
    // the answer follows the click and not the default.
    EXPECT_EQ(box.button(QMessageBox::No), box.defaultButton());
    box.button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(IDYES, service.messageBox("Overwrite run.out?", "Export",
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

  // With Yes, No and Cancel on show, the escape button is Cancel, hence IDCANCEL below.
  whenShown<QMessageBox>([](QMessageBox& box) { box.escapeButton()->click(); });
  EXPECT_EQ(IDCANCEL, service.messageBox("Save?", "", MB_YESNOCANCEL));
}

TEST_F(QtUiServiceTest, FileDialogTakesTheRequestAndReturnsTheChoice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString chosen = folder.filePath(QStringLiteral("net.dat"));
  // Capturing by reference works because the callback runs within chooseFile, while the locals
  // still exist.
  whenShown<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(QFileDialog::AcceptSave, dialog.acceptMode());
    EXPECT_EQ(QStringLiteral("Export DAT File"), dialog.windowTitle());
    EXPECT_EQ((QStringList{"DAT Files (*.dat)", "All Files (*.*)"}), dialog.nameFilters());
    dialog.selectFile(chosen);
    // accept is a protected slot of QFileDialog, so it is called by name through the meta-object.
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  ui::FileDialogRequest request;
  request.mode = ui::FileDialogMode::Save;
  request.title = "Export DAT File";
  request.initialFolder = folder.path().toStdString();
  request.filters = {{"DAT Files (*.dat)", "*.dat"}, {"All Files (*.*)", "*.*"}};
  EXPECT_EQ(chosen.toStdString(), service.chooseFile(request));

  whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(std::nullopt, service.chooseFile({}));
}

TEST_F(QtUiServiceTest, FileDialogDetailsShowEachSizeTypeAndDateWhole) {
  // The dialog opens on a folder that holds a folder only; the file is in it.
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // Qt's dialog keeps its columns in the user's settings: not this test's.
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("parameters")));
  QFile file(folder.filePath(QStringLiteral("parameters/a-system-parameter-file.syp")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  // 1023 bytes is the largest size still written out in bytes, which gives the size column a long
  // text to fit.
  file.write(QByteArray(1023, 'x'));
  file.close();
  // Set at the end of the callback, so the test can tell that the column checks were reached and
  // not just that the dialog was cancelled.
  bool looked = false;
  whenShown<QFileDialog>([&](QFileDialog& dialog) {
    auto* details = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    ASSERT_NE(details, nullptr);
    QAbstractItemModel& files = *details->model();
    // A folder is read on a thread of its own.
    const auto listed = [&] {
      // Waits up to 500 times 10 ms, about five seconds, for a first row. The further 50 ms let
      // late rows arrive, so that a count of 1 means one entry and not the first of several. The
      // root index is asked for anew on each pass, since it changes with the folder.
      for (int i = 0; i < 500 && files.rowCount(details->rootIndex()) == 0; ++i) QTest::qWait(10);
      QTest::qWait(50);
      return files.rowCount(details->rootIndex());
    };
    ASSERT_EQ(listed(), 1);
    // Entering the folder after the dialog is open checks that the columns are fitted to files
    // that appear later, not just to the first listing.
    dialog.setDirectory(folder.filePath(QStringLiteral("parameters")));
    ASSERT_EQ(listed(), 1);
    ASSERT_EQ(files.index(0, 0, details->rootIndex()).data().toString(), "a-system-parameter-file.syp");
    // A cell's text is cut where it comes nearer its edges than this.
    const int padding = 2 * (details->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, details) + 1);
    // Column 0 holds the name and is left out; the columns after it must show their text uncut.
    for (int column = 1; column < files.columnCount(details->rootIndex()); ++column) {
      const QString shown = files.index(0, column, details->rootIndex()).data().toString();
      EXPECT_GE(details->header()->sectionSize(column), details->fontMetrics().horizontalAdvance(shown) + padding)
          << shown.toStdString();
    }
    looked = true;
    dialog.reject();
  });
  ui::FileDialogRequest request;
  request.initialFolder = folder.path().toStdString();
  request.filters = {{"System Parameter Files (*.syp)", "*.syp"}};
  EXPECT_EQ(std::nullopt, service.chooseFile(request));
  EXPECT_TRUE(looked);
}

TEST_F(QtUiServiceTest, PumpSwallowsTheWatchedKeyAndReportsItsModifiers) {
  struct KeyCounter : QWidget {
    int presses = 0;
    void keyPressEvent(QKeyEvent*) override { ++presses; }
  } widget;
  widget.show();
  QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier));
  QApplication::postEvent(&widget,
                          new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::ControlModifier));
  // The result adds 1 for the press and 4 for Control, so 5. The A press travels on to the widget
  // while the X press does not, which leaves one press counted.
  EXPECT_EQ(5, service.pumpEvents('x'));
  EXPECT_EQ(1, widget.presses);
  EXPECT_EQ(0, service.pumpEvents('x'));

  // A Control key that went down during an earlier pump still counts.
  QApplication::postEvent(&widget,
                          new QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier));
  EXPECT_EQ(0, service.pumpEvents('x'));
  QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier));
  EXPECT_EQ(5, service.pumpEvents('x'));
  // The release ends the remembered Control, so the same press that gave 5 above now gives 1.
  QApplication::postEvent(&widget,
                          new QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier));
  QApplication::postEvent(&widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier));
  EXPECT_EQ(1, service.pumpEvents('x'));
}

TEST_F(QtUiServiceTest, PumpOneEventTellsAQuit) {
  struct Counter : QObject {
    int events = 0;
    // Qt may send an object other events too, so just the posted User event is counted and the
    // rest go on to QObject.
    bool event(QEvent* event) override {
      if (event->type() == QEvent::User) ++events;
      return QObject::event(event);
    }
  } counter;
  QApplication::postEvent(&counter, new QEvent(QEvent::User));
  EXPECT_TRUE(service.pumpEvent());
  EXPECT_EQ(1, counter.events);
  // The quit reaches the pump; kept from the application, which would end
  // every later dialog of this program at once.
  struct QuitKeeper : QObject {
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::Quit; }
  } keeper;
  qApp->installEventFilter(&keeper);
  QApplication::postEvent(qApp, new QEvent(QEvent::Quit));
  EXPECT_FALSE(service.pumpEvent());
  qApp->removeEventFilter(&keeper);
}

TEST_F(QtUiServiceTest, CursorInTheClientCoordinatesOfAWindow) {
  QWidget window;
  window.setGeometry(100, 50, 200, 120);
  window.show();
  // The cursor is placed in screen coordinates, so getting 30 and 40 back proves the mapping into
  // the window, which itself sits away from the screen's origin.
  QCursor::setPos(window.mapToGlobal(QPoint(30, 40)));
  int x = 0, y = 0;
  ASSERT_TRUE(service.cursorInWindow(window.winId(), x, y));
  EXPECT_EQ(30, x);
  EXPECT_EQ(40, y);
  // The 9 is a marker: a failed lookup must leave the caller's coordinates as they were.
  x = y = 9;
  EXPECT_FALSE(service.cursorInWindow(0, x, y));
  EXPECT_EQ(9, x);
}

TEST_F(QtUiServiceTest, WindowFlagsChangeOnlyWhenTheyDiffer) {
  QWidget window;
  window.show();
  const ui::WindowId id = window.winId();
  const auto onTop = static_cast<unsigned>(Qt::WindowStaysOnTopHint);
  // The flags to remove come before the flags to add, so 0 and onTop sets the hint, and onTop and
  // 0 clears it.
  EXPECT_TRUE(service.modifyWindowFlags(id, 0, onTop));
  EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Qt hides a widget when its window flags are set, so the service has to show it again.
  EXPECT_TRUE(window.isVisible());
  // The id is read again because changing the flags can recreate the native window under a new id.
  EXPECT_FALSE(service.modifyWindowFlags(window.winId(), 0, onTop));
  EXPECT_TRUE(service.modifyWindowFlags(window.winId(), onTop, 0));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_FALSE(service.modifyWindowFlags(0, 0, onTop));
}

TEST_F(QtUiServiceTest, WaitCursorNestsAndProgressRuns) {
  service.beginWaitCursor();
  service.beginWaitCursor();
  ASSERT_NE(nullptr, QApplication::overrideCursor());
  EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
  service.endWaitCursor();
  // Two begins need two ends, so the first end must leave the override cursor in place.
  EXPECT_NE(nullptr, QApplication::overrideCursor());
  service.endWaitCursor();
  EXPECT_EQ(nullptr, QApplication::overrideCursor());

  auto progress = service.beginProgress("Import", 4);
  progress->setText("net.inp");
  progress->setValue(2);
  EXPECT_FALSE(progress->cancelled());
}

TEST_F(QtUiServiceTest, ChooseItemListsTheNamesAndReturnsThePick) {
  whenShown<QDialog>([](QDialog& dialog) {
    EXPECT_EQ(QStringLiteral("Storage"), dialog.windowTitle());
    auto* list = dialog.findChild<QListWidget*>();
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(3, list->count());
    EXPECT_EQ(QStringLiteral("b"), list->item(1)->text());
    // The position passed in, 2, is the row selected at first. The callback moves to row 0, so the
    // result of 0 cannot be the initial selection handed back.
    EXPECT_EQ(2, list->currentRow());
    list->setCurrentRow(0);
    // Emitting the signal stands for a double click, which must both pick the row and close the
    // dialog.
    emit list->itemDoubleClicked(list->item(0));
  });
  EXPECT_EQ(0u, service.chooseItem("Storage", {"a", "b", "c"}, 2));

  whenShown<QDialog>([](QDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(std::nullopt, service.chooseItem("Storage", {"a"}, 0));
}

TEST_F(QtUiServiceTest, ProgressShowsTwoLinesAndKnowsACancel) {
  auto progress = service.beginProgress("Importing", 100);
  progress->setText("Scanning...");
  progress->setDetail("line 7");
  QProgressDialog* dialog = nullptr;
  // The service returns a Progress and not its dialog, so the window is looked up among the
  // top-level widgets.
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<QProgressDialog*>(widget)) dialog = found;
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(QStringLiteral("Importing"), dialog->windowTitle());
  // Text and detail are set separately but share one label, joined by a line break.
  EXPECT_EQ(QStringLiteral("Scanning...\nline 7"), dialog->labelText());
  dialog->cancel();
  EXPECT_TRUE(progress->cancelled());
  EXPECT_FALSE(progress->cancelledWithShift());
}

TEST(QtNameFilter, ReplacesThePatternListOfTheDescription) {
  // A pattern already in the description must not appear twice. In the second case the semicolon
  // of "*.inp;*.out" becomes the space that Qt expects between patterns.
  EXPECT_EQ(QStringLiteral("DAT Files (*.dat)"), ui::qtNameFilter({"DAT Files (*.dat)", "*.dat"}));
  EXPECT_EQ(QStringLiteral("Engine files (*.inp *.out)"),
            ui::qtNameFilter({"Engine files", "*.inp;*.out"}));
}

TEST(KeyMessages, QtKeysAsTheKeyWatchReadsThem) {
  // Letters arrive as their capital and digits as their character, while Shift and Control have
  // key codes of their own; the modifier flags come from the event.
  const ui::KeyMessage shifted =
      ui::keyMessageOf(QKeyEvent(QEvent::KeyPress, Qt::Key_S, Qt::ShiftModifier));
  EXPECT_TRUE(shifted.down);
  EXPECT_EQ('S', shifted.key);
  EXPECT_TRUE(shifted.shift);
  EXPECT_FALSE(shifted.control);
  const ui::KeyMessage control =
      ui::keyMessageOf(QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier));
  EXPECT_FALSE(control.down);
  EXPECT_EQ(ui::KEY_CONTROL, control.key);
  EXPECT_EQ(ui::KEY_SHIFT,
            ui::keyMessageOf(QKeyEvent(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier)).key);
  EXPECT_EQ('7', ui::keyMessageOf(QKeyEvent(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier)).key);
}

}  // namespace

// The application must outlive every widget and go before Qt's own globals.
int main(int argc, char** argv) {
  // Qt takes its own options out of argc and argv first, and GoogleTest then parses what is left.
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
