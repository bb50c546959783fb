/*
 * Builds the main window around an MDI area and keeps its status bar and title in step with the
 * active document window. Commands and their states pass through the router, whose idle handler
 * refreshes the panes, the title and the active child frame. Activating a document window or
 * pressing a lock key merely schedules that update. The window's placement and bar layout are read
 * during construction and stored again on closing, once the documents have agreed to close.
 */
#include "vesk/app/MainFrame.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiArea>
#include <QProgressBar>
#include <QStatusBar>
#include <QStyle>
#include <algorithm>

#include "ui/LockKeyWatch.h"
#include "ui/UiService.h"
#include "vesk/app/CVeskApp.h"
#include "vesk/app/CommandRouter.h"
#include "vesk/app/ChildFrame.h"
#include "vesk/app/DetailsWindow.h"
#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/MessagePane.h"
#include "vesk/calc/StatusLine.h"
#include "vesk/model/calculation/CalculationRun.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/document/PlayGround.h"
#include "vesk/model/host/ApplicationResources.h"
#include "vesk/model/host/GlobalAccessors.h"
#include "vesk/model/host/ViewAccess.h"
#include "vesk/model/items/ItemTexts.h"
#include "vesk/ui/ApplicationProfile.h"
#include "vesk/ui/ClientArea.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ScreenFit.h"
#include "vesk/ui/WindowPlacement.h"
#include "vesk/views/CVesk3DView.h"
#include "vesk_resources_strings.h"

namespace vesk {
namespace {

using namespace command;

constexpr unsigned minimizedShow = 2;
constexpr unsigned maximizedShow = 3;

QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CMainFrame::CMainFrame(CVeskApp& app)
    : app_(app), mdiArea_(new QMdiArea(this)), router_(std::make_unique<CommandRouter>([this] {
        // The route runs from the inside out: the active document window's targets, then this
        // frame's, then the application's. With no document window active, the last two remain.
        std::vector<CommandTarget*> route;
        if (CChildFrame* frame = ActiveFrame()) route = frame->CommandTargets();
        route.push_back(&commands_);
        route.push_back(&app_.Commands());
        return route;
      })) {
  setWindowTitle(QString::fromStdString(ModelString(vesk_resources::IDS_MAINFRAME_TITLE)));
  setCentralWidget(mdiArea_);
  setAcceptDrops(true);
  RestorePlacement();
  CreateStatusBar();
  CreateToolbars();
  CreateMenus();
  // Has to follow the creation of the bars: restoring a layout can place just the toolbars that
  // already exist.
  LoadBarState();
  AddCommands();
  router_->AddIdleHandler([this] {
    UpdatePanes();
    UpdateTitle();
    if (CChildFrame* frame = ActiveFrame()) frame->IdleUpdate();
  });
  // A lock key event drops the remembered key states and asks for an update; the keys themselves
  // are read in UpdateLockKeyPanes.
  lockKeyWatch_ = std::make_unique<ui::LockKeyWatch>([this] {
    lockKeysRead_ = false;
    router_->ScheduleUpdate();
  });
  connect(mdiArea_, &QMdiArea::subWindowActivated, this, [this] {
    router_->ScheduleUpdate();
    const CChildFrame* active = ActiveFrame();
    messagePane_->SetActiveDocument(active ? &active->Document() : nullptr);
  });
  router_->UpdateCommands();
}

CMainFrame::~CMainFrame() = default;

// The current sub-window is asked for, not the active one, since Qt may name no active one while
// the application is in the background. The result is null without a document window, and callers
// must check it.
CChildFrame* CMainFrame::ActiveFrame() const {
  return dynamic_cast<CChildFrame*>(mdiArea_->currentSubWindow());
}

QToolBar* CMainFrame::Toolbar(unsigned barId) const {
  const auto found = toolbars_.find(barId);
  return found == toolbars_.end() ? nullptr : found->second;
}

QLabel* CMainFrame::Pane(unsigned paneId) const {
  if (paneId == 0) return messagePane_;
  const auto found = panes_.find(paneId);
  return found == panes_.end() ? nullptr : found->second;
}

void CMainFrame::ShowStatusMessage(const QString& text) { messagePane_->ShowText(text); }

void CMainFrame::ShowCalculationStatus(const CVeskDoc* document, const QString& text, const QString& whole) {
  messagePane_->ShowCalculationText(document, text, whole);
}

void CMainFrame::ForgetDocumentStatus(const CVeskDoc* document) {
  messagePane_->ForgetDocument(document);
  DropStatusLines(document);
}

void CMainFrame::CreateStatusBar() {
  QStatusBar* bar = statusBar();
  messagePane_ = new MessagePane(bar, [this] { app_.GetDetailsWindow().Open(); });
  // The stretch of 1 gives the message pane the width that the permanent panes on the right leave
  // over.
  bar->addWidget(messagePane_, 1);
  // Each pane starts as wide as its string; three are widened from there.
  const struct {
    unsigned id;
    const char* text;
    double factor;
  } indicators[] = {{paneView, "%s", 6},  {paneCoordinates, "%8.3lf; %8.3lf", 2},
                    {paneUnits, "%s", 6}, {paneCaps, "CAP", 1},
                    {paneNum, "NUM", 1},  {paneCalc, "CALC", 1}};
  for (const auto& indicator : indicators) {
    auto* pane = new QLabel(bar);
    pane->setProperty("paneId", indicator.id);
    pane->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    pane->setAlignment(Qt::AlignCenter);
    const int margin = 2 * pane->frameWidth() + 6;
    // The texts are measured as they stand, formats included, so "%8.3lf; %8.3lf" counts with its
    // own characters and not as two numbers. With a frame width of 1 the margin is 2 * 1 + 6 = 8
    // pixels.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(indicator.text) + margin);
    bar->addPermanentWidget(pane);
    panes_[indicator.id] = pane;
    if (indicator.factor != 1)
      ScaleColumnWidth(*bar, static_cast<int>(indicator.id), indicator.factor, false);
  }
}

bool CMainFrame::CreateProgressBar(std::string_view text) {
  // Removes a bar still open from an earlier operation, so that there is at most one.
  EndProgress(text);
  const QLabel* pane = Pane(paneCoordinates);
  progress_ = new QProgressBar(statusBar());
  progress_->setObjectName(QStringLiteral("progress3003"));
  progress_->setRange(0, 100);
  progress_->setValue(0);
  progress_->setTextVisible(false);
  // The bar is not part of the status bar's layout: it is laid over the position pane by copying
  // that pane's geometry once, and raised to cover it.
  progress_->setGeometry(pane->geometry());
  progress_->show();
  progress_->raise();
  ShowStatusMessage(FromUtf8(text));
  return true;
}

void CMainFrame::SetProgress(double percent, std::string_view text) {
  if (!progress_) return;
  progress_->setValue(static_cast<int>(percent));
  // Shown at once: the file is read without returning to the event loop.
  progress_->repaint();
  ShowStatusMessage(FromUtf8(text));
}

void CMainFrame::EndProgress(std::string_view text) {
  // Deleting null does nothing, so this may be called with no bar open. The null pointer
  // afterwards turns a late SetProgress into a no-op.
  delete progress_;
  progress_ = nullptr;
  ShowStatusMessage(FromUtf8(text));
}

// Brings an existing 3-D view to the front, attached to the given document or else the current
// one. Returns 0 when there is no such view, which tells Open3DView to create one and call again;
// 1 is returned even if the view has no MDI window around it.
int CMainFrame::Position3DFrame(CChildFrame* child, CVeskDoc* document) {
  auto* view = dynamic_cast<CVesk3DView*>(Get3DView());
  if (!view) return 0;
  view->AttachDocument(document ? document : GetCurrentDocument());
  QMdiSubWindow* frame = nullptr;
  for (QWidget* widget = view->parentWidget(); widget && !frame; widget = widget->parentWidget())
    frame = qobject_cast<QMdiSubWindow*>(widget);
  if (!frame) return 1;
  if (!child) child = ActiveFrame();
  // Beside the plan view's window, clear of its tree column.
  if (child && child != frame && child->IsViewClass("CVeskView")) {
    // A maximised or minimised plan window is measured by its normal geometry, not by the area it
    // fills at the moment.
    QRect placement = child->normalGeometry().isValid() ? child->normalGeometry() : child->geometry();
    const int frameWidth = style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, child);
    // Moving the left edge leaves the right one in place, so the window gets narrower. With a tree
    // column of 200 and a frame width of 4, it starts 200 + 12 / 2 = 206 pixels further right.
    placement.setLeft(placement.left() + child->GetPaneSizes().left + 3 * frameWidth / 2);
    frame->showNormal();
    frame->setGeometry(placement);
  }
  mdiArea_->setActiveSubWindow(frame);
  return 1;
}

// Redraws the views of the current document. A wParam of 1 also recomputes the scroll sizes of its
// view number 0, after the frame has dropped its device resolution; a nonzero lParam is passed on
// as the first argument of UpdateViews.
void CMainFrame::Refresh(int wParam, int lParam) {
  CVeskDoc* document = GetCurrentDocument();
  if (!document) return;
  if (wParam == 1) {
    if (AppView* view = FindView(document, 0)) {
      if (PlayGround* frame = document->GetPlayGround()) frame->ForgetDeviceResolution();
      view->UpdateScrollSizes();
    }
  }
  document->UpdateViews(lParam != 0, CVeskDoc::hintRefresh, nullptr);
}

void CMainFrame::closeEvent(QCloseEvent* event) {
  DocumentTemplate& documents = app_.GetDocTemplate();
  // The user may still cancel here, so nothing stops before every document
  // agreed; each is asked once.
  if (!documents.SaveAllModified()) {
    event->ignore();
    return;
  }
  StopAllCalculationThreads();
  SaveBarState();
  StorePlacement();
  documents.CloseAllDocuments();
  QMainWindow::closeEvent(event);
}

void CMainFrame::showEvent(QShowEvent* event) {
  // Done for the first showing alone; later ones leave the window where the user has put it.
  if (!shown_) KeepOnScreen(*this);
  shown_ = true;
  QMainWindow::showEvent(event);
}

void CMainFrame::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Repeats the screen check once, at the first activation. The flag is set before the maximised
  // test, so a window that is maximised at that moment is not checked later either.
  if (event->type() != QEvent::ActivationChange || activated_ || !isActiveWindow()) return;
  activated_ = true;
  if (!isMaximized() && !isFullScreen()) KeepOnScreen(*this);
}

void CMainFrame::RestorePlacement() {
  WindowPlacement placement;
  const Rect& normal = placement.normalPosition;
  if (!ReadWindowPlacement(placement) || normal.IsEmpty()) {
    resize(1024, 720);
    return;
  }
  // A profile edited by hand may hold any int: its edges are kept within
  // what a window can be, so that no width, height or edge overflows; the
  // first showing brings the window onto the screen.
  const auto bounded = [](int edge) { return std::clamp(edge, -QWIDGETSIZE_MAX, QWIDGETSIZE_MAX); };
  // setGeometry wants a width and a height, while the profile holds edges: left -50 and right 1000
  // give a width of 1050. With both edges bounded to 16777215 either way, the difference is at
  // most 33554430 and fits an int.
  setGeometry(bounded(normal.left), bounded(normal.top), bounded(normal.right) - bounded(normal.left),
              bounded(normal.bottom) - bounded(normal.top));
  // The normal geometry is set first, so that there is a size to return to when the user leaves
  // the maximised state. A placement stored as minimised, without the flag, comes back as an
  // ordinary window.
  if ((placement.flags & WindowPlacement::restoreToMaximized) != 0 ||
      placement.showCommand == maximizedShow)
    setWindowState(windowState() | Qt::WindowMaximized);
}

void CMainFrame::StorePlacement() const {
  WindowPlacement placement;
  placement.length = WindowPlacement::recordLength;
  placement.showCommand = isMaximized()   ? maximizedShow
                          : isMinimized() ? minimizedShow
                                          : WindowPlacement::showNormal;
  placement.minPosition = {-1, -1};
  placement.maxPosition = {-1, -1};
  const QRect normal = normalGeometry().isValid() ? normalGeometry() : geometry();
  // Right and bottom are stored as left plus width and top plus height, one more than
  // QRect::right() and bottom() give: left 100 and width 800 make 900. RestorePlacement subtracts
  // them again and gets 800 back.
  placement.normalPosition = {normal.left(), normal.top(), normal.left() + normal.width(),
                              normal.top() + normal.height()};
  WriteWindowPlacement(*this, placement);
}

void CMainFrame::UpdatePanes() {
  using namespace vesk_resources;
  const AppView* view2D = GetActive2DView();
  // A view in screen coordinates shows pixels; otherwise the unit comes from its document's frame,
  // with unit 0 if there is no frame. Without a 2-D view or its document, the current parameter
  // block supplies it.
  std::string units;
  if (view2D && view2D->ShowsScreenCoordinates())
    units = "pix";
  else if (const CVeskDoc* document = view2D ? view2D->GetDocument() : nullptr)
    units = UnitName(document->GetPlayGround() ? document->GetPlayGround()->lengthUnit : 0);
  else
    units = UnitName(CurrentParameterBlock().lengthUnit);
  panes_[paneUnits]->setText(QString::fromStdString(units));
  // The active 2-D view writes the position pane; without one it is empty.
  // Cleared only when it shows something: every clearing lays the window out
  // anew, which would wake the idle update again and again.
  QLabel* position = panes_[paneCoordinates];
  if (!position->text().isEmpty() && !router_->Query(paneCoordinates).IsEnabled())
    position->clear();

  if (isVisible()) {
    std::string title;
    if (view2D) {
      // The active view need not be the 2-D view found above. If it is of another type, its title
      // stands alone; otherwise the plane's name goes in front.
      const AppView* active = GetActiveView();
      const int code = active ? active->ViewTypeCode() : vesk::view2D;
      title = code != vesk::view2D ? ViewTitle(code)
                                   : ViewPlaneName(view2D->GetPlane()) + "  " + ViewTitle(code);
    }
    panes_[paneView]->setText(QString::fromStdString(title));
  }

  UpdateLockKeyPanes();
  panes_[paneCalc]->setText(AnyCalculationThreads() ? QString::fromStdString(ModelString(IDS_INDICATOR_CALC))
                                                    : QString());
}

void CMainFrame::UpdateLockKeyPanes() {
  using namespace vesk_resources;
  // Each question is a round trip to the window system.
  if (lockKeysRead_) return;
  // Stays set until the lock key watch clears it, so repeated idle updates do not ask again.
  lockKeysRead_ = true;
  const auto indicator = [](ui::ModifierKey key, int stringId) {
    return ui::service().modifierDown(key) ? QString::fromStdString(ModelString(stringId)) : QString();
  };
  panes_[paneCaps]->setText(indicator(ui::ModifierKey::CapsLock, IDS_INDICATOR_CAPS));
  panes_[paneNum]->setText(indicator(ui::ModifierKey::NumLock, IDS_INDICATOR_NUM));
}

void CMainFrame::UpdateTitle() {
  QString title = QString::fromStdString(ModelString(vesk_resources::IDS_MAINFRAME_TITLE));
  // A maximised document window's name stands in brackets: the MDI area
  // puts it so at once whenever the title changes, and any other form would
  // start a contest with it.
  if (const CChildFrame* frame = ActiveFrame())
    title += frame->isMaximized() ? QStringLiteral(" - [%1]").arg(frame->windowTitle())
                                  : QStringLiteral(" - ") + frame->windowTitle();
  // This runs on every idle update, so an unchanged title is not set again.
  if (title != windowTitle()) setWindowTitle(title);
}

}  // namespace vesk
