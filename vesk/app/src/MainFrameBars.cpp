/*
 * Fills the main window's toolbars and menus with the router's actions, stores and restores the
 * bar layout, and opens files dropped on the window. In the command lists an id of 0 stands for a
 * separator. The toolbars have to exist before the menus are made and the stored layout is
 * applied. The File and Window menus depend on the recent files and the open windows, so they are
 * rebuilt on each opening, whereas the toolbars' context menu is registered once and gets its
 * check marks when it is shown.
 */
#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include "vesk/app/CVeskApp.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MainFrame.h"
#include "vesk/app/RecentFileList.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/ui/ApplicationProfile.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ContextMenu.h"
#include "vesk/ui/PathText.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace command;

constexpr const char* barStateKey = "General/State";
constexpr const char* statusBarKey = "General/StatusBar";
// LoadBarState discards a layout by removing this section. That deletes the Bars value, without
// which the other two keys are not read.
constexpr const char* barsSection = "General-Summary";
constexpr const char* barsKey = "General-Summary/Bars";

// How wide a recent file's entry in the File menu may be, in average
// characters.
constexpr int recentPathCharacters = 50;

// The toolbars' context menu.
const std::vector<unsigned> toolbarMenuCommands = {standardBar, bar3D, testBar, 0, statusBarToggle};

}  // namespace

// Makes a toolbar and registers a command under barId that shows or hides it, with a check mark
// while it is visible. Placing the bar is left to the caller, because the order of the addToolBar
// calls sets the order on screen.
QToolBar* CMainFrame::CreateToolbar(unsigned barId, int titleId,
                                    const std::vector<unsigned>& buttons) {
  const QString title = QString::fromStdString(ModelString(titleId));
  auto* bar = new QToolBar(title, this);
  // Qt finds a toolbar in a saved layout by its object name. As the name is the title here, a
  // layout saved under another title text does not apply to this bar.
  bar->setObjectName(title);
  bar->setIconSize(QSize(16, 16));
  for (const unsigned id : buttons) {
    if (id == 0)
      bar->addSeparator();
    else
      bar->addAction(router_->Action(id));
  }
  // A right press anywhere on the bar (buttons pass it on) opens menu 195,
  // and nothing else does.
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  // Sends the bar's mouse presses through eventFilter, which opens the menu.
  bar->installEventFilter(this);
  toolbars_[barId] = bar;
  commands_.On(
      barId, [bar] { bar->setVisible(!bar->isVisible()); },
      [bar](CommandState& state) { state.SetCheck(bar->isVisible()); });
  return bar;
}

void CMainFrame::CreateToolbars() {
  using namespace vesk_resources;
  QToolBar* standard = CreateToolbar(standardBar, IDS_TOOLBAR_STANDARD,
                                     {fileNew,
                                      fileOpen,
                                      fileSave,
                                      0,
                                      editCut,
                                      editCopy,
                                      editPaste,
                                      editDelete,
                                      0,
                                      editUndo,
                                      editRedo,
                                      0,
                                      printPreview,
                                      filePrint,
                                      appAbout,
                                      contextHelp,
                                      0,
                                      newStation,
                                      newPoint,
                                      newScaleBar,
                                      newLine,
                                      0,
                                      newDirection,
                                      newDistance,
                                      newTriplet,
                                      newHeightDifference,
                                      newRelation,
                                      0,
                                      lock,
                                      calculate,
                                      properties,
                                      0,
                                      layoutCycle,
                                      0,
                                      planeCycle,
                                      zoomMode,
                                      zoomTotal,
                                      undoZoom});
  addToolBar(Qt::TopToolBarArea, standard);
  // Outside test mode the other two bars are never made: Toolbar() returns null for them, and
  // CreateToolbar registers no toggle.
  if (!IsTestMode()) return;
  QToolBar* threeD = CreateToolbar(bar3D, IDS_TOOLBAR_3D, {open3DView, rotate3D, axes3D});
  QToolBar* testing = CreateToolbar(testBar, IDS_TOOLBAR_TEST, {test, calculationInfo});
  // Test just right of Standard, 3D just right of Test.
  addToolBar(Qt::TopToolBarArea, testing);
  addToolBar(Qt::TopToolBarArea, threeD);
}

void CMainFrame::CreateMenus() {
  QMenu* file = menuBar()->addMenu(tr("&File"));
  // Opening the menu refills it, so files opened in the meantime appear. The direct call below
  // gives it its contents before the first opening.
  connect(file, &QMenu::aboutToShow, this, [this, file] { FillRecentFiles(*file); });
  FillRecentFiles(*file);

  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  // The separator is written 0u because a braced list in a range-based loop needs a single element
  // type, and the command ids are unsigned.
  for (const unsigned id :
       {editUndo, editRedo, 0u, editCut, editCopy, editPaste, editDelete, 0u, clearAll, copyDocument})
    if (id == 0)
      edit->addSeparator();
    else
      edit->addAction(router_->Action(id));

  QMenu* insert = menuBar()->addMenu(tr("&Insert"));
  for (const unsigned id : {newStation, newPoint, newScaleBar, 0u, newDirection, newDistance,
                            newTriplet, newHeightDifference, newRelation, 0u, zoomMode, zoomTotal,
                            undoZoom, 0u, lock, calculate})
    if (id == 0)
      insert->addSeparator();
    else
      insert->addAction(router_->Action(id));

  QMenu* view = menuBar()->addMenu(tr("&View"));
  QMenu* toolbars = view->addMenu(tr("&Toolbars"));
  for (const unsigned id : {standardBar, bar3D, testBar}) toolbars->addAction(router_->Action(id));
  view->addAction(router_->Action(statusBarToggle));
  view->addSeparator();
  QMenu* filter = view->addMenu(tr("&Filter"));
  filter->addAction(router_->Action(noFilter));
  filter->addSeparator();
  for (const unsigned id :
       {showObjects, showPoints, showDirections, showDistances, showHeightDiffs, showRelations})
    filter->addAction(router_->Action(id));
  for (const unsigned id : {showEllipses, showRelEllipses, boundary, 0u, showNames,
                            abbreviatedNames, 0u, planView, sideView, endView})
    if (id == 0)
      view->addSeparator();
    else
      view->addAction(router_->Action(id));
  QMenu* layouts = view->addMenu(tr("&Layout"));
  for (const unsigned id : {layoutListAndTree, layoutMinimizedBoth, layoutMinimizedList,
                            layoutMinimizedTree, layoutMinimizedNetwork})
    layouts->addAction(router_->Action(id));
  layouts->addSeparator();
  layouts->addAction(router_->Action(changeFont));
  view->addSeparator();
  view->addAction(router_->Action(open3DView));
  view->addSeparator();
  view->addAction(router_->Action(properties));

  QMenu* window = menuBar()->addMenu(tr("&Window"));
  connect(window, &QMenu::aboutToShow, this, [this, window] { FillWindowList(*window); });
  FillWindowList(*window);

  QMenu* help = menuBar()->addMenu(tr("&Help"));
  // Help Topics stays disabled: no help file comes with the program.
  for (const unsigned id : {helpTopics, contextHelp, 0u, appAbout})
    if (id == 0)
      help->addSeparator();
    else
      help->addAction(router_->Action(id));

  // The texts are copied from the actions now and do not follow later changes to them.
  // ShowToolbarMenu adds the enabled and checked states at the time of the click.
  std::vector<MenuEntry> toolbarEntries;
  for (const unsigned id : toolbarMenuCommands)
    toolbarEntries.push_back(
        {id, id == 0 ? std::string() : router_->Action(id)->text().toStdString()});
  RegisterMenuResource(toolbarMenu, std::move(toolbarEntries));
}

// Rebuilds the whole File menu and not just the recent files, since these sit in the middle of it,
// between the parameter file commands and Exit.
void CMainFrame::FillRecentFiles(QMenu& menu) {
  menu.clear();
  for (const unsigned id : {fileNew, fileOpen, fileClose, fileSave, fileSaveAs})
    menu.addAction(router_->Action(id));
  menu.addSeparator();
  for (const unsigned id : {print, printPreview, printScreen, printPreviewScreen, printList,
                            printPreviewList, filePrintSetup})
    menu.addAction(router_->Action(id));
  menu.addSeparator();
  QMenu* imports = menu.addMenu(tr("&Import"));
  imports->addAction(router_->Action(importVornFile));
  imports->addAction(router_->Action(importDxfFile));
  imports->addAction(router_->Action(importTrgFile));
  imports->addAction(router_->Action(importParallel));
  QMenu* exports = menu.addMenu(tr("&Export"));
  exports->addAction(router_->Action(exportInpFile));
  exports->addAction(router_->Action(exportParallel));
  menu.addSeparator();
  menu.addAction(router_->Action(loadParameterFile));
  menu.addAction(router_->Action(storeParameterFile));
  const std::vector<std::string>& recent = app_.GetRecentFiles().Entries();
  if (!recent.empty()) menu.addSeparator();
  // A long path loses its middle, so that the menu stays narrow; the status
  // bar shows it whole.
  const QFontMetrics metrics = menu.fontMetrics();
  // With an average character width of 7 pixels, a path may take 50 * 7 = 350 pixels before it is
  // shortened.
  const int pathWidth = recentPathCharacters * metrics.averageCharWidth();
  for (std::size_t i = 0; i < recent.size(); ++i) {
    // The entries use consecutive command ids: the first file has fileRecentFirst, the third
    // fileRecentFirst + 2. Their order must therefore match the list that the command handler
    // reads.
    QAction* action = router_->Action(fileRecentFirst + static_cast<unsigned>(i));
    const QString path = QString::fromStdString(recent[i]);
    QString shown = ShortenedPath(path, metrics, pathWidth);
    // An ampersand in a path is doubled to show as itself and not mark a shortcut: "a&b" becomes
    // "a&&b". This comes after the shortening, so the added characters do not count towards the
    // width. The path is filled in last, so that a "%1" in it is not taken for a place marker.
    action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown.replace('&', "&&")));
    action->setStatusTip(path);
    menu.addAction(action);
  }
  menu.addSeparator();
  menu.addAction(router_->Action(appExit));
}

void CMainFrame::FillWindowList(QMenu& menu) {
  menu.clear();
  for (const unsigned id : {windowNew, windowCascade, windowTile})
    menu.addAction(router_->Action(id));
  const QList<QMdiSubWindow*> windows = mdiArea_->subWindowList();
  if (!windows.isEmpty()) menu.addSeparator();
  int number = 0;
  for (QMdiSubWindow* window : windows) {
    // Hidden windows take no number: with the second of three hidden, the others are listed as 1
    // and 2.
    if (window->isHidden()) continue;
    QAction* entry =
        menu.addAction(QStringLiteral("&%1 %2").arg(++number).arg(window->windowTitle()));
    entry->setCheckable(true);
    entry->setChecked(window == mdiArea_->currentSubWindow());
    // The window pointer is captured as it is. Since the menu is refilled whenever it opens, each
    // entry refers to a window that was in the area at that moment.
    connect(entry, &QAction::triggered, this,
            [this, window] { mdiArea_->setActiveSubWindow(window); });
  }
}

void CMainFrame::LoadBarState() {
  QSettings profile = ApplicationProfile();
  // The stored number must equal ToolbarCount() + 2, as SaveBarState writes it. If a test run with
  // three toolbars left a 5 and this run has one, 5 is not 3 and the layout is dropped.
  const QVariant bars = profile.value(barsKey);
  // A layout stored by a run with other toolbars is not this one's.
  if (bars.isValid() && bars.toInt() != ToolbarCount() + 2) profile.remove(barsSection);
  // After a mismatch, as on a first run, the bars stay as CreateToolbars arranged them.
  if (!profile.contains(barsKey)) return;
  restoreState(profile.value(barStateKey).toByteArray());
  statusBar()->setVisible(profile.value(statusBarKey, true).toBool());
}

// Call this while the main window is still showing: isVisible() is false for a status bar inside a
// hidden window, and the bar would then be stored as switched off. For that reason closeEvent
// saves before it passes the event on.
void CMainFrame::SaveBarState() const {
  QSettings profile = ApplicationProfile();
  profile.setValue(barStateKey, saveState());
  profile.setValue(statusBarKey, statusBar()->isVisible());
  profile.setValue(barsKey, ToolbarCount() + 2);
}

// Sees the events of the toolbars on which CreateToolbar installed it. A right press opens the
// menu at the pointer's screen position; the event is not consumed here but goes on to the base
// class.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton) ShowToolbarMenu(press->globalPosition().toPoint());
  }
  return QMainWindow::eventFilter(watched, event);
}

void CMainFrame::ShowToolbarMenu(QPoint at) {
  MenuItemStates states;
  for (const unsigned id : toolbarMenuCommands) {
    if (id == 0) continue;
    const CommandState state = router_->Query(id);
    // A command that reports no check state counts as unchecked. An enabled bar that is showing
    // gives 1 and 1, an enabled hidden one 1 and 0.
    states[id] = {state.IsEnabled() ? 1 : 0, state.Check().value_or(false) ? 1 : 0, 0, {}};
  }
  // The chosen entry runs through the router like a click in the View menu, so the handlers from
  // CreateToolbar do the switching.
  TrackContextMenu(toolbarMenu, at.x(), at.y(), this, &states,
                   [this](unsigned id) { router_->Execute(id); });
}

// QMainWindow would otherwise offer its own list of toolbars on a right click; returning null
// suppresses it.
QMenu* CMainFrame::createPopupMenu() { return nullptr; }

// Whether the URLs are local files is not checked until the drop, so a dragged web link is
// accepted here and then opens nothing.
void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// Several files dropped together are opened one after the other, in the order the drag lists them.
void CMainFrame::dropEvent(QDropEvent* event) {
  for (const QUrl& url : event->mimeData()->urls())
    if (url.isLocalFile()) app_.GetDocTemplate().OpenDocumentFile(url.toLocalFile().toStdString());
  event->acceptProposedAction();
}

}  // namespace vesk
