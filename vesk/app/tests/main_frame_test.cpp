/*
 * Drives a started application through its main window, much as a user would, and checks what the
 * frame, its windows and its documents do. A test starts the application, either without a
 * document or, with "-n", with one empty one, sends commands through the router, a menu item or a
 * mouse click, then reads the result back and quits. Answers to message boxes and file dialogs are
 * queued on the fixture's `ui` before the command that asks for them. Where a real Qt dialog or
 * popup blocks the call that opens it, a timer set beforehand handles it from inside. Modified
 * flags are cleared before a document is closed wherever the save question is not what is tested.
 */
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <QtTest/QTest>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "AppMenus.h"
#include "AppTesting.h"
#include "EndToEnd.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/model/document/ActionStack.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/network/Network.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/RunningImportDialog.h"

namespace vesk::test {
namespace {

using namespace command;

// Keeps the hints in the order they arrive, so a test can check both which hint came and how many.
// The document is given the address of a local recorder, so the recorder has to be removed again
// before the test ends.
class HintRecorder : public DocumentObserver {
public:
  void OnUpdate(int hint, VeskObject*) override { hints.push_back(hint); }
  std::vector<int> hints;
};

// The icon as the window system draws it in a title bar.
QImage IconImage(const QIcon& icon, int size) {
  // The common format matters twice: QImage compares unequal when formats differ, even with the
  // same picture, and the alpha tests below need an alpha channel.
  return icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Whether the image, 32 pixels square, shows a round survey target: clear
// corners, a rim filled all round, and quadrants light and dark in turn.
bool IsQuadrantTarget(const QImage& image) {
  // An icon may give a smaller pixmap than the one asked for, and the fixed positions below, up to
  // 30, would then lie outside the image.
  if (image.size() != QSize(32, 32)) return false;
  for (const QPoint corner : {QPoint(1, 1), QPoint(30, 1), QPoint(1, 30), QPoint(30, 30)})
    if (qAlpha(image.pixel(corner)) != 0) return false;
  for (const QPoint rim : {QPoint(2, 16), QPoint(29, 16), QPoint(16, 2), QPoint(16, 29)})
    if (qAlpha(image.pixel(rim)) == 0) return false;
  // The four samples lie six pixels either side of the centre at 16, one in each quadrant.
  const auto grey = [&image](int x, int y) { return qGray(image.pixel(x, y)); };
  const int topLeft = grey(10, 10), topRight = grey(22, 10);
  const int bottomLeft = grey(10, 22), bottomRight = grey(22, 22);
  // Neighbours must differ strongly and diagonal opposites nearly agree. Greys of 40 and 220 above
  // 215 and 45 pass: 180 is over 100, and both diagonals differ by 5, under 30. A single-coloured
  // disc fails the first condition.
  return std::abs(topLeft - topRight) > 100 && std::abs(topLeft - bottomRight) < 30 &&
         std::abs(topRight - bottomLeft) < 30;
}

// Records the keys it is offered and keeps Ctrl+S for itself.
class ImportDialogDouble : public QDialog {
public:
  // Returning true ends the event's delivery, so the watched widget does not get the key; false
  // lets it through. Only presses are recorded, so one keystroke does not count again when it is
  // released.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    offered.push_back(key->key());
    return key->key() == Qt::Key_S && key->modifiers().testFlag(Qt::ControlModifier);
  }
  std::vector<int> offered;
};

// Asks for the same answer in three ways that have to agree: the router's query, the QAction which
// a toolbar button follows, and Execute, which must refuse to run a disabled command.
TEST_F(AppTest, TheThreeDViewCommandStaysDisabled) {
  std::unique_ptr<CVeskApp> app = Start({"-t", "-n"});
  CommandRouter& router = app->GetMainFrame()->Router();
  router.UpdateCommands();
  EXPECT_FALSE(router.Query(open3DView).IsEnabled());
  EXPECT_FALSE(router.Action(open3DView)->isEnabled());
  EXPECT_FALSE(router.Execute(open3DView));
  // Commands whose handlers are not built yet are disabled too, those of
  // the frame and the document enabled.
  EXPECT_FALSE(router.Action(editCut)->isEnabled());
  // These commands need an open document or the frame, and "-n" provides both.
  for (const unsigned id : {fileSave, windowNew, loadParameterFile, boundary})
    EXPECT_TRUE(router.Action(id)->isEnabled()) << id;
  Quit(app);
}

// The click returns only once the popup has been closed, so a repeating timer reads the menu from
// inside the click and closes it. Without the timer the test would hang at the click.
TEST_F(AppTest, RightClickingAToolbarOpensMenu195WithoutPressingTheButton) {
  std::unique_ptr<CVeskApp> app = Start({});
  CMainFrame& frame = *app->GetMainFrame();
  QWidget* newButton = frame.Toolbar(standardBar)->widgetForAction(frame.Router().Action(fileNew));
  ASSERT_NE(newButton, nullptr);
  std::vector<std::string> texts;
  std::vector<bool> enabled;
  bool standardChecked = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // The first ticks may come before the menu is up; they do nothing and the next one tries
    // again.
    if (!menu) return;
    for (const QAction* action : menu->actions()) {
      // Texts and states are copied out because the menu may no longer exist once the click has
      // returned.
      texts.push_back(action->text().toStdString());
      enabled.push_back(action->isEnabled());
    }
    standardChecked = menu->actions()[0]->isChecked();
    menu->close();
  });
  watch.start(10);
  QTest::mouseClick(newButton, Qt::RightButton);
  watch.stop();
  // The empty fourth text is the separator. It is an action like the others and counts as enabled,
  // which gives the fourth `true` below.
  EXPECT_EQ(texts, (std::vector<std::string>{"&Standard", "3&D", "&Test", "", "&Status Bar"}));
  // Without test mode the 3D and Test toolbars do not exist.
  EXPECT_EQ(enabled, (std::vector<bool>{true, false, false, true, true}));
  EXPECT_TRUE(standardChecked);
  // A right click that also pressed the New button would have left a document here.
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
  Quit(app);
}

// Pane 0 is the message pane; the other six are found by their command ids. The progress bar
// borrows the place of the coordinates pane, while its caption goes to pane 0.
TEST_F(AppTest, TheStatusBarHasItsSevenPanesAndTheProgressBarCoversPane59142) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& frame = *app->GetMainFrame();
  frame.Router().UpdateCommands();
  for (const unsigned id : {0u, paneView, paneCoordinates, paneUnits, paneCaps, paneNum, paneCalc})
    EXPECT_NE(frame.Pane(id), nullptr) << id;
  EXPECT_EQ(frame.Pane(paneView)->text(), "plan view  X > Y ^ ");
  EXPECT_EQ(frame.Pane(paneUnits)->text(), "m , gon");
  EXPECT_EQ(frame.Pane(paneCalc)->text(), "");
  // The width is measured on the two characters "%s" as they stand, in the font of the caps pane;
  // nothing is formatted.
  EXPECT_GE(frame.Pane(paneView)->minimumWidth(),
            6 * frame.Pane(paneCaps)->fontMetrics().horizontalAdvance("%s"));

  ASSERT_TRUE(frame.CreateProgressBar("reading"));
  ASSERT_NE(frame.ProgressBar(), nullptr);
  EXPECT_EQ(frame.ProgressBar()->geometry(), frame.Pane(paneCoordinates)->geometry());
  EXPECT_EQ(frame.Pane(0)->text(), "reading");
  // The bar holds whole numbers and the fraction is cut off, not rounded: 42.7 shows as 42, not
  // 43.
  frame.SetProgress(42.7, "");
  EXPECT_EQ(frame.ProgressBar()->value(), 42);
  // Ending the progress removes the bar, so ProgressBar() goes back to null, and leaves its
  // closing text in the message pane.
  frame.EndProgress("done");
  EXPECT_EQ(frame.ProgressBar(), nullptr);
  EXPECT_EQ(frame.Pane(0)->text(), "done");
  Quit(app);
}

// Both messages reach the document's observers with one hint each. Only the second, with 1 and 1,
// also marks the document as modified, which is why the flag is checked after each.
TEST_F(AppTest, TheRefreshMessageUpdatesTheCurrentDocumentsViews) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  HintRecorder recorder;
  document.AddObserver(&recorder);
  NotifyMainFrame(0, 0);
  EXPECT_EQ(recorder.hints, std::vector<int>{CVeskDoc::hintRefresh});
  EXPECT_FALSE(document.IsModified());
  NotifyMainFrame(1, 1);
  EXPECT_EQ(recorder.hints.size(), 2u);
  EXPECT_TRUE(document.IsModified());
  // The recorder is declared after the application and so is destroyed before it; left registered,
  // it would leave the document with a dangling pointer.
  document.RemoveObserver(&recorder);
  document.SetModifiedFlag(false);
  Quit(app);
}

// Two numberings run side by side: titles count a document's windows from 1, WindowNumber counts
// from 0. The third window is therefore "Vesk1:3" with number 2, and FindView takes the number
// counted from 0.
TEST_F(AppTest, NewWindowNumbersTheNewViewAndTitlesTheWindows) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& frame = *app->GetMainFrame();
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  ASSERT_TRUE(frame.Router().Execute(windowNew));
  ASSERT_TRUE(frame.Router().Execute(windowNew));
  const std::vector<CChildFrame*> frames = app->GetDocTemplate().Frames(document);
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[2]->windowTitle(), "Vesk1:3");
  EXPECT_EQ(frames[0]->ActiveView()->WindowNumber(), 0);
  EXPECT_EQ(frames[1]->ActiveView()->WindowNumber(), 1);
  EXPECT_EQ(frames[2]->ActiveView()->WindowNumber(), 2);
  EXPECT_EQ(FindView(&document, 2), frames[2]->ActiveView());
  EXPECT_EQ(FindView(&document, 0), frames[0]->ActiveView());
  EXPECT_EQ(GetActiveView(), frames[2]->ActiveView());

  // Closing one of several windows keeps the document.
  frames[1]->close();
  // A closed window is deleted through a posted event, which would otherwise wait for the event
  // loop. Delivering it here takes the window out of the count before it is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(app->GetDocTemplate().Frames(document).size(), 2u);
  // Titles follow the position among the windows still open: with the second of three gone, the
  // third becomes ":2".
  EXPECT_EQ(frames[2]->windowTitle(), "Vesk1:2");
  Quit(app);
}

// Works from whatever state the new document has instead of assuming one. With `before` 0 the
// command must give 1 and a checked item, with any other value 0 and an unchecked one, and undo
// must bring back exactly `before`.
TEST_F(AppTest, BoundaryTogglesTheCurrentBlockUndoablyAndShowsItsState) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CommandRouter& router = app->GetMainFrame()->Router();
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  const int before = document.GetPlayGround()->showBoundary;
  // Check() is optional because a command need not have a check mark; comparing with a filled
  // optional also proves that this one has.
  EXPECT_EQ(router.Query(boundary).Check(), std::optional<bool>(before != 0));
  ASSERT_TRUE(router.Execute(boundary));
  EXPECT_EQ(document.GetPlayGround()->showBoundary, before != 0 ? 0 : 1);
  EXPECT_EQ(router.Query(boundary).Check(), std::optional<bool>(before == 0));
  EXPECT_TRUE(document.IsModified());
  document.OnEditUndo();
  EXPECT_EQ(document.GetPlayGround()->showBoundary, before);
  document.SetModifiedFlag(false);
  Quit(app);
}

// The dialog is never shown; registering it is enough for keys sent to its edit field to pass
// through its filter first.
TEST_F(AppTest, ARunningImportDialogIsOfferedItsKeysFirst) {
  std::unique_ptr<CVeskApp> app = Start({});
  ImportDialogDouble dialog;
  auto* edit = new QLineEdit(&dialog);
  SetRunningImportDialog(&dialog);
  QTest::keyClick(edit, Qt::Key_S, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_A);
  // QTest presses the modifier as a key of its own, so Ctrl+S arrives as two presses, and with the
  // A three are recorded.
  EXPECT_EQ(dialog.offered, (std::vector<int>{Qt::Key_Control, Qt::Key_S, Qt::Key_A}));
  // The dialog kept Ctrl+S, so the field never saw it, and declined the A, which went on to the
  // field.
  EXPECT_EQ(edit->text(), "a");
  // From here on keys go straight to the field: B is typed but not recorded, and the count stays
  // at 3. The registration also has to end before the local dialog is destroyed.
  SetRunningImportDialog(nullptr);
  QTest::keyClick(edit, Qt::Key_B);
  EXPECT_EQ(dialog.offered.size(), 3u);
  EXPECT_EQ(edit->text(), "ab");
  Quit(app);
}

TEST_F(AppTest, FileImportVornFileImportsTheChosenFileIntoTheDocument) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CVeskDoc& document = *app->GetDocTemplate().Documents().at(0);
  const std::string path = File("points.txt");
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the import reads it.
  std::ofstream(path) << "P1 1 2 3\nP2 4 5 6\n";
  ui.expectFileDialog(path);
  bool registered = false;
  // Once the dialog runs modally (its load handles events before): Import, Done.
  QTimer modal;
  // Execute does not return until the import window closes, so the timer has to press its buttons.
  // It is started before the command and ticks until that window is the active modal one.
  QObject::connect(&modal, &QTimer::timeout, [&] {
    auto* window = dynamic_cast<ImportDialogWindow*>(QApplication::activeModalWidget());
    if (!window) return;
    // Stopped before the clicks, since handling them may process events and a further tick would
    // press the buttons again.
    modal.stop();
    // Noted while the window is open, because the registration is only of interest as long as the
    // dialog runs.
    registered = RunningImportDialog() == window;
    window->ImportButton()->click();
    window->DoneButton()->click();
  });
  modal.start(5);
  ASSERT_TRUE(app->GetMainFrame()->Router().Execute(importVornFile));

  EXPECT_TRUE(registered);
  EXPECT_EQ(document.GetNetwork().GetPoints().size(), 2u);
  EXPECT_TRUE(document.CanUndo());
  document.SetModifiedFlag(false);
  Quit(app);
}

// Triggering the menu item blocks while the box is open. The single shot is queued first and runs
// as soon as the box handles events; it copies out what the box shows and accepts it, so that the
// trigger returns.
TEST_F(AppTest, TheAboutBoxShowsTheVersionAndTheProgramsIcon) {
  std::unique_ptr<CVeskApp> app = Start({});
  CMainFrame& frame = *app->GetMainFrame();
  QString caption;
  QString version;
  QImage icon;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    // Inside the lambda a failed assertion leaves only the lambda, not the test.
    ASSERT_NE(about, nullptr);
    caption = about->windowTitle();
    version = about->findChild<QLabel*>("version22001")->text();
    // If the label is missing, `icon` stays null and the assertion after the trigger reports it.
    if (const auto* label = about->findChild<QLabel*>("icon128"))
      icon = label->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    about->accept();
  });
  QAction* about = MenuCommand(frame, "&Help", appAbout);
  ASSERT_NE(about, nullptr);
  about->trigger();
  EXPECT_EQ(caption, "About VESK");
  EXPECT_EQ(version, "Vesk Version 1.00.00");
  ASSERT_FALSE(icon.isNull());
  // The window's icon is drawn at the width the box uses, since images of different sizes never
  // compare equal.
  EXPECT_EQ(icon, IconImage(frame.windowIcon(), icon.width()));
  Quit(app);
}

// Drawn at 32 pixels because the target check reads fixed positions of an image that size.
TEST_F(AppTest, TheWindowsShowASurveyTargetAsIconNotAWarningSign) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& frame = *app->GetMainFrame();
  const QImage icon = IconImage(frame.windowIcon(), 32);
  EXPECT_TRUE(IsQuadrantTarget(icon));
  // A document window's title bar shows the same.
  EXPECT_EQ(IconImage(frame.ActiveFrame()->windowIcon(), 32), icon);
  // Taken from the style in use, so the comparison is with the sign that message boxes show on the
  // machine running the test.
  const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  EXPECT_NE(IconImage(warning, 32), icon);
  Quit(app);
}

// Goes through context help twice, from the toolbar and from the menu. Each time the next click
// must show the command's prompt, leave the command unrun and end the mode. The bubbles are
// compared as pictures with one drawn from the expected text.
TEST_F(AppTest, ContextHelpShowsTheClickedCommandsPromptInsteadOfRunningIt) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& frame = *app->GetMainFrame();
  CommandRouter& router = frame.Router();
  // Brings the actions up to date first; a click on a disabled help button would not start the
  // mode.
  router.UpdateCommands();
  QToolBar& standard = *frame.Toolbar(standardBar);
  QWidget* helpButton = standard.widgetForAction(router.Action(contextHelp));
  ASSERT_NE(helpButton, nullptr);
  ASSERT_TRUE(helpButton->isEnabled());

  // The toolbar's button, then the New button.
  QTest::mouseClick(helpButton, Qt::LeftButton);
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QTest::mouseClick(standard.widgetForAction(router.Action(fileNew)), Qt::LeftButton);
  EXPECT_FALSE(QWhatsThis::inWhatsThisMode());
  const QImage newBubble = WhatsThisBubble();
  // Hidden once its picture is taken, so the next picture cannot be of this bubble.
  QWhatsThis::hideText();
  EXPECT_EQ(app->GetDocTemplate().Documents().size(), 1u) << "New ran";
  // Two null images compare equal, so a bubble that never appeared must be ruled out before the
  // comparison.
  ASSERT_FALSE(newBubble.isNull());
  EXPECT_EQ(newBubble, BubbleOf("Create a new document"));

  // Help > Context Help, then File > Save As.
  QAction* contextHelpItem = MenuCommand(frame, "&Help", contextHelp);
  ASSERT_NE(contextHelpItem, nullptr);
  contextHelpItem->trigger();
  EXPECT_TRUE(QWhatsThis::inWhatsThisMode());
  QMenu* fileMenu = nullptr;
  for (QAction* top : frame.menuBar()->actions())
    if (top->text() == "&File") fileMenu = top->menu();
  ASSERT_NE(fileMenu, nullptr);
  Q_EMIT fileMenu->aboutToShow();
  fileMenu->popup(frame.mapToGlobal(QPoint(10, 30)));
  ASSERT_TRUE(fileMenu->isVisible());
  // The item is clicked by position within the menu, which is why the menu has to be visible
  // first.
  QTest::mouseClick(fileMenu, Qt::LeftButton, {},
                    fileMenu->actionGeometry(router.Action(fileSaveAs)).center());
  const QImage saveAsBubble = WhatsThisBubble();
  QWhatsThis::hideText();
  // Save As would have asked for a file name, so the absence of any file dialog shows that it did
  // not run.
  EXPECT_TRUE(ui.fileDialogs().empty()) << "Save As ran";
  ASSERT_FALSE(saveAsBubble.isNull());
  EXPECT_EQ(saveAsBubble, BubbleOf("Save the active document with a new name"));
  // Guards the picture comparison itself: if bubbles came out blank, both would look alike and the
  // earlier checks would prove nothing.
  EXPECT_NE(saveAsBubble, newBubble);

  // No help file comes with the program: its topics stay disabled.
  QAction* helpTopics = MenuCommand(frame, "&Help", 57667);
  ASSERT_NE(helpTopics, nullptr);
  EXPECT_FALSE(helpTopics->isEnabled());
  Quit(app);
}

// A checked button must not stay pressed when its command loses its document. The test first makes
// the document calculate, so that there is a check mark to lose.
TEST_F(AppTest, TheCalculateButtonIsNotPressedOnceNoDocumentIsOpen) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CMainFrame& frame = *app->GetMainFrame();
  CommandRouter& router = frame.Router();
  QWidget* sigma = frame.Toolbar(standardBar)->widgetForAction(router.Action(calculate));
  auto* button = qobject_cast<QToolButton*>(sigma);
  ASSERT_NE(button, nullptr);
  QAction* calculateItem = MenuCommand(frame, "&Insert", calculate);
  ASSERT_NE(calculateItem, nullptr);
  calculateItem->trigger();
  router.UpdateCommands();
  ASSERT_TRUE(button->isChecked()) << "the document calculates";

  CVeskDoc& document = frame.ActiveFrame()->Document();
  // Otherwise closing would ask whether to save. `document` must not be used after the close
  // below, which destroys it.
  document.SetModifiedFlag(false);
  QAction* close = MenuCommand(frame, "&File", fileClose);
  ASSERT_NE(close, nullptr);
  close->trigger();
  // The document goes only when its window's deferred deletion is delivered, so the deletions are
  // sent on each round until no document is left.
  ASSERT_TRUE(ProcessEventsUntil([&] {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return app->GetDocTemplate().Documents().empty();
  }));
  router.UpdateCommands();
  EXPECT_FALSE(button->isChecked());
  EXPECT_FALSE(button->isEnabled());
  Quit(app);
}

TEST_F(AppTest, ALongRecentFileShowsShortenedInTheFileMenuAndOpensWhole) {
  // A document 244 characters deep.
  std::string folderPath = folder.path().toStdString();
  while (folderPath.size() < 244 - 20) folderPath += "/survey-campaign-2024";
  std::filesystem::create_directories(folderPath);
  // The 5 covers the slash and ".vsk": a folder path of 230 characters leaves 244 - 230 - 5 = 9
  // letters, and 230 + 1 + 9 + 4 is 244 again.
  const std::string name = std::string(244 - folderPath.size() - 5, 'n') + ".vsk";
  // The helper takes a name within the test's folder, so the full path is made relative to it
  // first.
  const std::string path = SavedDocument(std::filesystem::relative(folderPath + "/" + name,
                                                                   folder.path().toStdString()),
                                         "P1");
  ASSERT_EQ(path.size(), 244u);
  std::unique_ptr<CVeskApp> app = Start({path});
  CMainFrame& frame = *app->GetMainFrame();
  // Opening the file at the start put it in the recent list; with it closed again, the one
  // document found at the end must come from the menu entry.
  app->GetDocTemplate().CloseAllDocuments();

  QAction* entry = MenuCommand(frame, "&File", fileRecentFirst);
  ASSERT_NE(entry, nullptr);
  QMenu* fileMenu = frame.menuBar()->actions().front()->menu();
  const QFontMetrics metrics = fileMenu->fontMetrics();
  EXPECT_LT(fileMenu->sizeHint().width(), metrics.horizontalAdvance(QString::fromStdString(path)) / 2);
  // The text is cut in the middle: it keeps the start of the folder and the whole file name. The
  // full path stays available as the status tip.
  EXPECT_TRUE(entry->text().startsWith("&1 " + folder.path().left(5))) << entry->text().toStdString();
  EXPECT_TRUE(entry->text().endsWith(QString::fromStdString("/" + name))) << "the name stays whole";
  EXPECT_EQ(entry->statusTip().toStdString(), path);

  entry->trigger();
  const std::vector<CVeskDoc*> documents = app->GetDocTemplate().Documents();
  ASSERT_EQ(documents.size(), 1u);
  EXPECT_EQ(documents.front()->GetPathName(), path);
  Quit(app);
}

// Closes the frame twice with two modified documents. The first attempt is cancelled and must
// change nothing; the second saves one document and discards the other.
TEST_F(AppTest, ClosingAsksEachModifiedDocumentOnceAndSavesWhereTold) {
  std::unique_ptr<CVeskApp> app = Start({"-n"});
  CommandRouter& router = app->GetMainFrame()->Router();
  ASSERT_TRUE(router.Execute(fileNew));
  const std::vector<CVeskDoc*> documents = app->GetDocTemplate().Documents();
  ASSERT_EQ(documents.size(), 2u);
  for (CVeskDoc* document : documents) document->SetModifiedFlag(true);

  // Cancel on the second keeps everything open.
  ui.expectMessageBox(IDNO);
  ui.expectMessageBox(IDCANCEL);
  EXPECT_FALSE(app->GetMainFrame()->close());
  EXPECT_EQ(app->GetDocTemplate().Documents().size(), 2u);

  const std::string saved = File("first.vsk");
  // Yes on a document that has no file yet leads to a file dialog, so the path is queued between
  // the two answers.
  ui.expectMessageBox(IDYES);
  ui.expectFileDialog(saved);
  ui.expectMessageBox(IDNO);
  EXPECT_TRUE(app->GetMainFrame()->close());
  EXPECT_EQ(ui.messageBoxes().size(), 4u);
  // The boxes of both attempts are counted together: two from the first and two from the second
  // make four, and index 2 is the first question of the second attempt.
  EXPECT_EQ(ui.messageBoxes()[2].text, "Save changes to Vesk1?");
  EXPECT_EQ(ui.fileDialogs().at(0).initialName, "Vesk1");
  EXPECT_TRUE(std::filesystem::exists(saved));
  EXPECT_TRUE(app->GetDocTemplate().Documents().empty());
  // The frame is closed already, so the application is simply destroyed.
  app.reset();
}

}  // namespace
}  // namespace vesk::test
