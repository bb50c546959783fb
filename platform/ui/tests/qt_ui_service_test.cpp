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

#include <gtest/gtest.h>

#include <functional>

#include "ui/QtUiService.h"

namespace {

class QtUiServiceTest : public ::testing::Test {
protected:
  // Runs `act` on the modal dialog once it is shown.
  template <typename Dialog>
  static void whenShown(std::function<void(Dialog&)> act) {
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
    EXPECT_EQ(box.button(QMessageBox::No), box.defaultButton());
    box.button(QMessageBox::Yes)->click();
  });
  EXPECT_EQ(IDYES, service.messageBox("Overwrite run.out?", "Export",
                                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

  whenShown<QMessageBox>([](QMessageBox& box) { box.escapeButton()->click(); });
  EXPECT_EQ(IDCANCEL, service.messageBox("Save?", "", MB_YESNOCANCEL));
}

TEST_F(QtUiServiceTest, FileDialogTakesTheRequestAndReturnsTheChoice) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString chosen = folder.filePath(QStringLiteral("net.dat"));
  whenShown<QFileDialog>([&](QFileDialog& dialog) {
    EXPECT_EQ(QFileDialog::AcceptSave, dialog.acceptMode());
    EXPECT_EQ((QStringList{"DAT Files (*.dat)", "All Files (*.*)"}), dialog.nameFilters());
    dialog.selectFile(chosen);
    QMetaObject::invokeMethod(&dialog, "accept");
  });
  ui::FileDialogRequest request;
  request.mode = ui::FileDialogMode::Save;
  request.initialFolder = folder.path().toStdString();
  request.filters = {{"DAT Files (*.dat)", "*.dat"}, {"All Files (*.*)", "*.*"}};
  EXPECT_EQ(chosen.toStdString(), service.chooseFile(request));

  whenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
  EXPECT_EQ(std::nullopt, service.chooseFile({}));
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
  EXPECT_EQ(5, service.pumpEvents('x'));
  EXPECT_EQ(1, widget.presses);
  EXPECT_EQ(0, service.pumpEvents('x'));
}

TEST_F(QtUiServiceTest, WaitCursorNestsAndProgressRuns) {
  service.beginWaitCursor();
  service.beginWaitCursor();
  ASSERT_NE(nullptr, QApplication::overrideCursor());
  EXPECT_EQ(Qt::WaitCursor, QApplication::overrideCursor()->shape());
  service.endWaitCursor();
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
    EXPECT_EQ(2, list->currentRow());
    list->setCurrentRow(0);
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
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<QProgressDialog*>(widget)) dialog = found;
  ASSERT_NE(nullptr, dialog);
  EXPECT_EQ(QStringLiteral("Importing"), dialog->windowTitle());
  EXPECT_EQ(QStringLiteral("Scanning...\nline 7"), dialog->labelText());
  dialog->cancel();
  EXPECT_TRUE(progress->cancelled());
  EXPECT_FALSE(progress->cancelledWithShift());
}

TEST(QtNameFilter, ReplacesThePatternListOfTheDescription) {
  EXPECT_EQ(QStringLiteral("DAT Files (*.dat)"), ui::qtNameFilter({"DAT Files (*.dat)", "*.dat"}));
  EXPECT_EQ(QStringLiteral("Engine files (*.inp *.out)"),
            ui::qtNameFilter({"Engine files", "*.inp;*.out"}));
}

TEST(WatchedKey, EitherCaseWithShiftAndControl) {
  EXPECT_EQ(1, ui::watchedKeyResult('s', Qt::Key_S, Qt::NoModifier));
  EXPECT_EQ(3, ui::watchedKeyResult('S', Qt::Key_S, Qt::ShiftModifier));
  EXPECT_EQ(7, ui::watchedKeyResult('s', Qt::Key_S, Qt::ShiftModifier | Qt::ControlModifier));
  EXPECT_EQ(0, ui::watchedKeyResult('s', Qt::Key_A, Qt::ControlModifier));
  EXPECT_EQ(0, ui::watchedKeyResult(0, Qt::Key_S, Qt::NoModifier));
}

}  // namespace

// The application must outlive every widget and go before Qt's own globals.
int main(int argc, char** argv) {
  QApplication application(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
