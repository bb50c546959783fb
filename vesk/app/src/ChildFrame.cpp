/*
 * Builds the MDI child window of a document: nested splitters hold a tree beside either a 3-D view
 * or a list above a plan view. The constructor fills panes_ with the graphic view last, and
 * FinishPanes relies on that order to pick the first active view. Focus changes then keep
 * activeView_ current, and CommandTargets starts from it when it gathers who may handle a command.
 * Pane sizes are set at the first real resize and later through SetLayout, which the layout
 * commands call.
 */
#include "vesk/app/ChildFrame.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSplitter>
#include <algorithm>

#include "vesk/app/DocumentTemplate.h"
#include "vesk/app/ViewClasses.h"
#include "vesk/model/document/CVeskDoc.h"
#include "vesk/model/host/AppHost.h"
#include "vesk/ui/CommandIds.h"
#include "vesk/ui/ImportDialogWindow.h"
#include "vesk/ui/RunningImportDialog.h"
#include "vesk/views/CVesk3DView.h"

namespace vesk {
namespace {

// Process-wide, as the cycle command continues from the last mode any frame
// set; each new frame starts it again.
int layoutMode = 0;

QWidget* MakeView(int code, CVeskDoc& document, QWidget* parent) {
  // Every pane of the frame has its view class.
  return GetViewClass(code)->make(document, parent);
}

// The import dialog that runs now, registered or found among the windows.
ImportDialogWindow* RunningImportWindow() {
  // The cast gives null both when nothing is registered and when the registered dialog is of
  // another type; the search through the top-level windows then takes over.
  if (auto* registered = dynamic_cast<ImportDialogWindow*>(RunningImportDialog())) return registered;
  for (QWidget* window : QApplication::topLevelWidgets())
    if (auto* dialog = dynamic_cast<ImportDialogWindow*>(window); dialog && dialog->isVisible())
      return dialog;
  return nullptr;
}

}  // namespace

// Only view3D selects the two-pane layout; another code gets tree, list and view2D.
CChildFrame::CChildFrame(DocumentTemplate& documentTemplate, CVeskDoc& document, int graphicView)
    : template_(documentTemplate),
      document_(document),
      graphicView_(graphicView),
      outer_(new QSplitter(Qt::Horizontal)),
      inner_(nullptr) {
  layoutMode = 0;
  setAttribute(Qt::WA_DeleteOnClose);
  // Lets a pane shrink to 0, which the minimized layouts need to hide it.
  outer_->setChildrenCollapsible(true);
  panes_.push_back(MakeView(viewTree, document, outer_));
  if (graphicView_ == view3D) {
    panes_.push_back(MakeView(view3D, document, outer_));
    outer_->addWidget(panes_[0]);
    outer_->addWidget(panes_[1]);
    outer_->setStretchFactor(0, 0);
    outer_->setStretchFactor(1, 1);
    FinishPanes();
    return;
  }
  inner_ = new QSplitter(Qt::Vertical, outer_);
  inner_->setFrameStyle(QFrame::StyledPanel);
  panes_.push_back(MakeView(viewList, document, inner_));
  panes_.push_back(MakeView(view2D, document, inner_));
  // addWidget fixes the order of the panes: a widget that already sits in the splitter as its
  // child moves to the end.
  outer_->addWidget(panes_[0]);
  outer_->addWidget(inner_);
  inner_->addWidget(panes_[1]);
  inner_->addWidget(panes_[2]);
  // Resizing the frame resizes the plan view; the tree and list keep theirs.
  outer_->setStretchFactor(0, 0);
  outer_->setStretchFactor(1, 1);
  inner_->setStretchFactor(0, 0);
  inner_->setStretchFactor(1, 1);
  FinishPanes();
}

// Runs after the splitters are filled, as it takes the last pane for the graphic view.
void CChildFrame::FinishPanes() {
  setWidget(outer_);
  // The graphic view is the active view when the window first gets the focus.
  panes_.back()->setFocus();
  activeView_ = dynamic_cast<AppView*>(panes_.back());
  // now is null when the application loses the focus; the active view then stays. Focus in a child
  // widget of a pane counts for that pane.
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    for (QWidget* pane : panes_)
      if (now && (pane == now || pane->isAncestorOf(now)))
        if (auto* view = dynamic_cast<AppView*>(pane)) activeView_ = view;
  });
  AddLayoutCommands();
}

CChildFrame::~CChildFrame() {
  // The handler reads panes_ and activeView_, and deleting the splitter can move the focus. Left
  // alone, the connection would last until the QObject base is destroyed, after those members are
  // gone.
  disconnect(qApp, nullptr, this, nullptr);
  // The views leave their document before the document may go with its
  // last window.
  panes_.clear();
  activeView_ = nullptr;
  // The views are children of the splitters, so they are destroyed here, before the template hears
  // that the frame has gone.
  delete outer_;
  template_.FrameDestroyed(this);
}

// Compares the text, not the pointers; name must not be null. A graphic view code without a class
// answers false.
bool CChildFrame::IsViewClass(const char* name) const {
  const ViewClass* viewClass = GetViewClass(graphicView_);
  return viewClass && std::string_view(viewClass->name) == name;
}

std::vector<AppView*> CChildFrame::Views() const {
  std::vector<AppView*> views;
  for (QWidget* pane : panes_)
    if (auto* view = dynamic_cast<AppView*>(pane)) views.push_back(view);
  return views;
}

// Sets activeView_ itself, because setFocus in an inactive window reports no focus change until
// that window is activated. A view of another frame changes nothing here.
void CChildFrame::ActivateView(AppView* view) {
  for (QWidget* pane : panes_) {
    if (dynamic_cast<AppView*>(pane) != view) continue;
    activeView_ = view;
    pane->setFocus();
  }
}

// Lists the active view first, then this frame's commands, the document's commands and the
// remaining views of the document's frames. The active view is skipped in the last step so that it
// isn't listed twice.
std::vector<CommandTarget*> CChildFrame::CommandTargets() {
  std::vector<CommandTarget*> targets;
  if (auto* view = dynamic_cast<CommandTarget*>(activeView_)) targets.push_back(view);
  targets.push_back(&commands_);
  targets.push_back(&template_.DocumentCommands(document_));
  for (const CChildFrame* frame : template_.Frames(document_))
    for (AppView* other : frame->Views())
      if (other != activeView_)
        if (auto* target = dynamic_cast<CommandTarget*>(other)) targets.push_back(target);
  return targets;
}

void CChildFrame::UpdateTitle() { template_.UpdateTitles(document_); }

void CChildFrame::IdleUpdate() {
  if (ImportDialogWindow* dialog = RunningImportWindow()) dialog->IdleUpdate();
}

void CChildFrame::closeEvent(QCloseEvent* event) {
  Detach3DViewFrom(document_);
  // A refused close ignores the event, which keeps the window open; an accepted one also deletes
  // the frame, through WA_DeleteOnClose.
  if (!template_.CanCloseFrame(*this)) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

// --- Layouts ---

int CChildFrame::TreeWidth(int cx) { return std::min(cx / 4, 150); }

// A third of the height, at least 20: 600 gives 200, and 45 gives 20 instead of 15.
int CChildFrame::ListHeight(int cy) { return std::max(cy / 3, 20); }

void CChildFrame::resizeEvent(QResizeEvent* event) {
  QMdiSubWindow::resizeEvent(event);
  // The default sizes apply once, at the first resize with a real area; after that the stretch
  // factors and the user decide.
  if (laidOut_ || width() <= 0 || height() <= 0) return;
  laidOut_ = true;
  SetFirstPaneSize(*outer_, TreeWidth(width()));
  if (inner_) SetFirstPaneSize(*inner_, ListHeight(height()));
}

// Gives the first pane the wanted size and the second the rest: 150 of a total of 900 leaves 750.
// Before the splitter has laid out its panes the sizes add up to 0, so the total comes from its
// own area less the one handle.
void CChildFrame::SetFirstPaneSize(QSplitter& splitter, int size) {
  const QList<int> sizes = splitter.sizes();
  int total = 0;
  for (const int part : sizes) total += part;
  if (total <= 0) {
    const QSize available = splitter.contentsRect().size();
    total = (splitter.orientation() == Qt::Horizontal ? available.width() : available.height()) -
            splitter.handleWidth();
  }
  // The inner max keeps the upper bound from falling below 0, as clamp needs ordered bounds.
  const int first = std::clamp(size, 0, std::max(0, total));
  splitter.setSizes({first, std::max(0, total - first)});
}

// left and top carry the current tree width and list height, right and bottom their minimum.
// Without inner_ the list height is 0, which value(0) returns for an empty list.
Rect CChildFrame::GetPaneSizes() const {
  const QList<int> columns = outer_->sizes();
  const QList<int> rows = inner_ ? inner_->sizes() : QList<int>();
  // The panes fold away completely, so their minimum is 0.
  return {columns.value(0), rows.value(0), 0, 0};
}

void CChildFrame::SetLayout(int mode) {
  // The 3-D layout has nothing to arrange.
  if (!inner_) return;
  const Rect panes = GetPaneSizes();
  const int cx = width();
  const int cy = height();
  switch (mode) {
    case modeListAndTree:
      SetFirstPaneSize(*outer_, TreeWidth(cx));
      SetFirstPaneSize(*inner_, ListHeight(cy));
      break;
    case modeMinimizedBoth:
      SetFirstPaneSize(*outer_, panes.right);
      SetFirstPaneSize(*inner_, panes.bottom);
      break;
    case modeMinimizedList:
      SetFirstPaneSize(*outer_, TreeWidth(cx));
      SetFirstPaneSize(*inner_, panes.bottom);
      break;
    case modeMinimizedTree:
      SetFirstPaneSize(*outer_, panes.right);
      SetFirstPaneSize(*inner_, ListHeight(cy));
      break;
    case modeMinimizedNetwork:
      SetFirstPaneSize(*outer_, TreeWidth(cx));
      // The frame's height is more than the splitter can share out, so the clamp gives the list
      // everything and the plan view 0.
      SetFirstPaneSize(*inner_, cy);
      break;
    default: break;
  }
}

void CChildFrame::AddLayoutCommands() {
  const struct {
    unsigned id;
    int mode;
  } layouts[] = {{command::layoutListAndTree, modeListAndTree},
                 {command::layoutMinimizedBoth, modeMinimizedBoth},
                 {command::layoutMinimizedList, modeMinimizedList},
                 {command::layoutMinimizedTree, modeMinimizedTree},
                 {command::layoutMinimizedNetwork, modeMinimizedNetwork}};
  for (const auto& layout : layouts) {
    // Copied for the lambdas, which outlive the local table.
    const int mode = layout.mode;
    commands_.On(
        layout.id, [this, mode] { SetLayout(mode); },
        [this, mode](CommandState& state) {
          // A 3-D view has no panes to arrange.
          state.Enable(!activeView_ || activeView_->ViewTypeCode() != view3D);
          const Rect panes = GetPaneSizes();
          // A tree width of 0 with a list height of 200 makes treeMinimal true and listMinimal
          // false, so modeMinimizedTree gets the check.
          const bool treeMinimal = panes.left <= panes.right;
          const bool listMinimal = panes.top <= panes.bottom;
          if (mode == CChildFrame::modeMinimizedBoth) state.SetCheck(treeMinimal && listMinimal);
          if (mode == CChildFrame::modeMinimizedList) state.SetCheck(!treeMinimal && listMinimal);
          if (mode == CChildFrame::modeMinimizedTree) state.SetCheck(treeMinimal && !listMinimal);
        });
  }
  commands_.On(command::layoutCycle, [this] {
    // Steps through 0 to 4 and back to 0, so the first cycle after a new frame gives 1. A layout
    // chosen by its own command doesn't move this counter.
    layoutMode = (layoutMode + 1) % 5;
    SetLayout(layoutMode);
  });
}

}  // namespace vesk
